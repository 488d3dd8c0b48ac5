// The host destroys the list control component (IWidget::Destroy) from inside OnItemClick, or
// lets go of its last reference there (with or without destroying it first), whichever way the
// event came: nothing crashes and every row gives its task back.
#include <functional>
#include <memory>

#include "module/Module.h"
#include "platform/ComBSTR.h"
#include "ReportCtrl_download/KyListCtrl.h"
#include "ReportCtrl_download/ReportCtrl3.h"
#include "tests/ReportCtrl_download/listctrl/ListCtrlFixture.h"
#include "tests/support/FreedMemoryRefill.h"

namespace listctrl_tests {
namespace {

// What the host does at the first OnItemClick.
enum class HostDoes { Destroy, LetGo, DestroyAndLetGo };

// Destroys the component at its first OnItemClick, once, or lets go of it there.
class DestroyingSink : public ItemClickSink {
public:
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* excep, UINT* argErr) override {
        const HRESULT hr = ItemClickSink::Invoke(dispid, iid, lcid, flags, params, result, excep, argErr);
        if (widget) {
            IWidget* once = widget;
            widget = nullptr;
            destroyed = does == HostDoes::LetGo || once->Destroy() != FALSE;
            if (does != HostDoes::Destroy && letGo) letGo();
            // Whatever went with the window is overwritten before the control's code resumes.
            refill = std::make_unique<testing_support::FreedMemoryRefill>(sizeof(CReportCtrl3), 16);
            refillComponent = std::make_unique<testing_support::FreedMemoryRefill>(sizeof(CComObject<CKyListCtrl>), 16);
        }
        return hr;
    }
    IWidget* widget = nullptr;  // borrowed from the test; null once used
    HostDoes does = HostDoes::Destroy;
    std::function<void()> letGo;  // gives back every reference the host holds
    bool destroyed = false;
    std::unique_ptr<testing_support::FreedMemoryRefill> refill, refillComponent;
};

class KyListCtrlDestroyInside : public ListCtrlTest {
protected:
    void AdviseDestroying() {
        CComQIPtr<IConnectionPointContainer> container(m_list);
        ASSERT_TRUE(container);
        ASSERT_EQ(S_OK, container->FindConnectionPoint(DIID__IKyListCtrlEvents, &m_destroyingPoint));
        ASSERT_EQ(S_OK, m_destroyingPoint->Advise(static_cast<IDispatch*>(&m_destroying), &m_destroyingCookie));
    }
    void UnadviseDestroying() {
        if (m_destroyingPoint && m_destroyingCookie) m_destroyingPoint->Unadvise(m_destroyingCookie);
        m_destroyingCookie = 0;
        m_destroyingPoint.Release();
    }

    DestroyingSink m_destroying;
    CComPtr<IConnectionPoint> m_destroyingPoint;
    DWORD m_destroyingCookie = 0;
};

TEST_F(KyListCtrlDestroyInside, TheComponentDestroyedInsideOnItemClickGivesEveryTaskBack) {
    struct Case {
        const char* name;
        std::function<void(ITask* extra)> act;
    };
    const Case cases[] = {
        {"a click on a check box", [this](ITask*) { Click(CheckBoxPoint(1)); }},
        {"ticking every row", [this](ITask*) { m_list->SelectOpt(VARIANT_TRUE); }},
        {"a row added",
         [this](ITask* extra) {
             CComBSTR text(L"added");
             m_list->InsertItem(text, extra);
         }},
    };
    for (HostDoes does : {HostDoes::Destroy, HostDoes::LetGo, HostDoes::DestroyAndLetGo})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(does == HostDoes::Destroy ? "destroyed" : does == HostDoes::LetGo ? "let go of" : "destroyed and let go of");
        Embed();
        AddColumns();
        ASSERT_EQ(S_OK, m_list->EnableCheckBox(VARIANT_TRUE, VARIANT_FALSE));
        std::vector<CComPtr<ITask>> tasks;
        for (long channel : {1L, 2L, 3L}) {
            tasks.push_back(MakeTask(channel));
            CComBSTR text((L"节目 " + std::to_wstring(channel)).c_str());
            ASSERT_EQ(S_OK, m_list->InsertItem(text, tasks.back()));
        }
        CComPtr<ITask> extra = MakeTask(4);
        m_destroying.widget = m_widget;
        m_destroying.destroyed = false;
        m_destroying.does = does;
        m_destroying.letGo = [this] {
            UnadviseDestroying();
            // The component locks the module until its memory goes, after its handler returns
            // (every row's task is the test's too: none goes with the rows).
            const long locks = _Module.GetLockCount();
            m_widget.Release();
            m_list.Release();
            EXPECT_EQ(locks, _Module.GetLockCount()) << "the component went while its own handler ran";
        };
        m_destroying.counts.clear();
        AdviseDestroying();
        c.act(extra);
        EXPECT_TRUE(m_destroying.destroyed) << "OnItemClick never came";
        EXPECT_EQ(1u, m_destroying.counts.size());
        EXPECT_FALSE(IsWindow(m_dialog));
        EXPECT_FALSE(IsWindow(m_report));
        for (const auto& task : tasks) EXPECT_EQ(1u, RefCount(task)) << "a row kept its task";
        EXPECT_EQ(1u, RefCount(extra)) << "the added row kept its task";
        m_destroying.refill.reset();
        m_destroying.refillComponent.reset();
        UnadviseDestroying();
        EXPECT_EQ(1, m_destroying.m_refs) << "the component kept the sink";
        m_widget.Release();
        m_list.Release();
    }
}

}  // namespace
}  // namespace listctrl_tests
