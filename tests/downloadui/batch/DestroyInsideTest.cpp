// The host destroys the batch list (IWidget::Destroy) from inside its onclick event and from
// inside the dialog's "ChangeSelectState" script call: nothing crashes, nothing more is told,
// and every row gives its task back.
#include <functional>
#include <memory>

#include "tests/downloadui/batch/BatchDialogFixture.h"
#include "tests/support/FreedMemoryRefill.h"

namespace {

ULONG RefCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Runs `destroy` at the first onclick, once, and counts every onclick.
class DestroyingClicks : public ClickCounts {
public:
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excep, UINT* argErr) override {
        ClickCounts::Invoke(id, iid, lcid, flags, params, result, excep, argErr);
        if (destroy) {
            auto once = std::move(destroy);
            destroy = nullptr;
            once();
        }
        return S_OK;
    }
    std::function<void()> destroy;  // empty once it ran
};

enum class DestroyIn { OnClick, SettingsCall };

class BatchListDestroyInside : public BatchDialog {};

TEST_F(BatchListDestroyInside, TheListDestroyedInsideItsEventAndTheDialogsScriptCallGivesEveryTaskBack) {
    struct Case {
        const char* name;
        DestroyIn where;
        bool byClick;         // a click on a row's name, else SelectOpt from the dialog's script
        size_t clicksTold;    // onclick events the dialog heard
    };
    const Case cases[] = {
        {"onclick after a click on a row", DestroyIn::OnClick, true, 1},
        {"onclick after ticking every row", DestroyIn::OnClick, false, 1},
        {"the dialog's ChangeSelectState", DestroyIn::SettingsCall, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Add({{201, L"One"}, {202, L"Two"}, {203, L"Three"}});
        bool destroyed = false;
        ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd& wnd) {
            DestroyingClicks sink;
            ASSERT_TRUE(sink.Advise(s.component));
            CReportCtrl3* report = wnd.GetReport();
            ASSERT_TRUE(report);
            std::vector<CComPtr<ITask>> tasks;
            std::vector<ULONG> refsBefore;
            for (long channel : {201L, 202L, 203L}) {
                tasks.emplace_back(RowTask(report, channel));
                ASSERT_TRUE(tasks.back());
                refsBefore.push_back(RefCount(tasks.back()));
            }
            HWND list = s.list;
            std::unique_ptr<testing_support::FreedMemoryRefill> refill;
            auto destroy = [&] {
                CComQIPtr<IWidget> widget(s.component);
                destroyed = widget && widget->Destroy() != FALSE;
                // What went with the window is overwritten before the list's code resumes.
                refill = std::make_unique<testing_support::FreedMemoryRefill>(sizeof(CReportCtrl3), 16);
            };
            if (c.where == DestroyIn::OnClick) sink.destroy = destroy;
            else s.settings->SetWhileChangingSelection(destroy);
            if (c.byClick) ClickRow(report, 202);
            else s.batch->SelectOpt(VARIANT_TRUE);
            s.settings->SetWhileChangingSelection(nullptr);
            refill.reset();
            EXPECT_TRUE(destroyed) << "the host never got to destroy the list";
            EXPECT_FALSE(IsWindow(list));
            EXPECT_EQ(c.clicksTold, sink.counts.size()) << "a list that was gone still told the dialog";
            for (size_t i = 0; i < tasks.size(); ++i)
                EXPECT_EQ(refsBefore[i] - 1, RefCount(tasks[i])) << "row " << i << " kept its task";
            sink.Unadvise();
        }));
    }
}

}  // namespace
