#pragma once
// A statistics record: a name and fields in the order they were set, serialised as
// "name?key=value&key=value" with keys and values percent-encoded in UTF-8.
#include <windows.h>
#include <string>
#include <utility>
#include <vector>

#include "host/ZoraLib.h"
#include "standins/common/RefCounted.h"

namespace zora {

class CReportRecord : public host_standins::RefCounted<IReportRecord> {
public:
    explicit CReportRecord(int kind) : m_kind(kind) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE SetName(const char* name) override;
    HRESULT STDMETHODCALLTYPE SetValue(const wchar_t* key, const wchar_t* value) override;
    HRESULT STDMETHODCALLTYPE Serialize(BSTR* text) override;

    int kind() const { return m_kind; }

private:
    const int m_kind;                                             // kind given at creation
    std::string m_name;                                           // narrow name, empty until set
    std::vector<std::pair<std::wstring, std::wstring>> m_fields;  // in order of SetValue; a key set again keeps its place
};

}  // namespace zora
