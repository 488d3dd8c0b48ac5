#pragma once
// The flat header as the report control's own: it shows the control's row count in the
// count item's title and turns a right click into the control's RPTN_HEADERRCLICK. It knows
// its control through the control's model, which the control hands it when it makes it.
#include <windows.h>

#include "ReportCtrl_download/FlatHeaderCtrl3.h"

class CReportModel;

class CReportHeaderCtrl3 : public CFlatHeaderCtrl3 {
public:
    CReportHeaderCtrl3() noexcept = default;

    // The model of the report control this header belongs to, borrowed from the control
    // (which outlives its header); null while the header belongs to no report control.
    void SetReportModel(CReportModel* model) noexcept { m_pModel = model; }
    CReportModel* GetReportModel() const noexcept { return m_pModel; }

    // The control's row count; -1 without a control.
    int GetOwnerItemCount() override;

    // A font of the face, size and style; nothing for a null face or a font that cannot be made.
    void SetFont(const wchar_t* face, float size, int style) noexcept;
    // A font of the same family, style and size as the given one; nothing for a null font.
    void CopyFont(const CGfxFont* font) noexcept;
    // FALSE (logged) for an index without record.
    BOOL SetItemWidthLimits(int index, int minWidth, int maxWidth) noexcept;

    BEGIN_MSG_MAP(CReportHeaderCtrl3)
        MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButtonDown)
        CHAIN_MSG_MAP(CFlatHeaderCtrl3)
    END_MSG_MAP()

private:
    LRESULT OnRButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

    CReportModel* m_pModel = nullptr;  // borrowed, see SetReportModel
};
