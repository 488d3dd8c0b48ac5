#pragma once
// Pinyin conversion of names, for sorting them by their reading.
#include <windows.h>
#include <oaidl.h>
#include <string>

#include "platform/ComObject.h"
#include "platform/SingleThreadModel.h"

// Internal interface, reached through its vtable only (it has no type library).
struct IConvert : public IDispatch {
    // text converted through code page 936: ASCII letters and digits kept, other ASCII
    // dropped, each Chinese character as its syllable followed by one character of its code.
    virtual HRESULT STDMETHODCALLTYPE Convert(BSTR text, long codePage, long flags, BSTR* out) = 0;
};
__CRT_UUID_DECL(IConvert, 0x1B08E61E, 0x7D35, 0x46A9, 0x9B, 0x2C, 0xF7, 0x4D, 0xBB, 0x0E, 0x9E, 0x07)

constexpr long kConvertPinyinFlags = 1;
constexpr long kConvertCodePage = 936;

// The pinyin text of text (flags 1 only). Empty when nothing converts.
std::wstring ConvertToPinyin(const wchar_t* text, UINT length);

class CConvert : public CComObjectRootEx<CComSingleThreadModel>, public IConvert {
public:
    BEGIN_COM_MAP(CConvert)
        COM_INTERFACE_ENTRY(IConvert)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    // No type library describes IConvert, so the dispatch members have nothing to answer.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

    HRESULT STDMETHODCALLTYPE Convert(BSTR text, long codePage, long flags, BSTR* out) override;

    // Empties the two result strings before a conversion.
    void MakeResult(std::wstring& text, std::wstring& initials) const;
};
