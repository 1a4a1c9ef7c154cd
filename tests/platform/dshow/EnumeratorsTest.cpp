// The pin and media-type enumerators: fetching, skipping, cloning, and
// refusing to go on once their list has changed.
#include <gtest/gtest.h>

#include "streams.h"

namespace {

class CTestPin : public CBasePin {
public:
    CTestPin(CBaseFilter* pFilter, CCritSec* pLock, LPCWSTR pName, int types)
        : CBasePin(L"pin", pFilter, pLock, NULL, pName, PINDIR_OUTPUT), m_types(types)
    {}
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }
    // Type n carries n as its sample size.
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override
    {
        if (iPosition < 0 || iPosition >= m_types)
            return VFW_S_NO_MORE_ITEMS;
        pMediaType->SetType(&MEDIATYPE_Video);
        pMediaType->lSampleSize = static_cast<ULONG>(iPosition);
        return S_OK;
    }

private:
    int m_types;
};

// Three pin positions; the middle one holds no pin.
class CTestFilter : public CBaseFilter {
public:
    CTestFilter()
        : CBaseFilter(L"filter", NULL, &m_lock, GUID_NULL), m_first(this, &m_lock, L"first", 3),
          m_last(this, &m_lock, L"last", 0)
    {}
    int GetPinCount() override { return 3; }
    CBasePin* GetPin(int n) override { return n == 0 ? &m_first : n == 2 ? &m_last : NULL; }

    CCritSec m_lock;
    CTestPin m_first;
    CTestPin m_last;
};

class EnumeratorsTest : public ::testing::Test {
protected:
    void SetUp() override { filter.AddRef(); }
    // Every enumerator and pin handed out has let go of the filter again.
    void TearDown() override
    {
        EXPECT_EQ(filter.AddRef(), 2u);
        filter.Release();
    }

    // The names of the pins that Next hands out, asking for count at once.
    std::vector<std::wstring> NextPins(IEnumPins* e, ULONG count, HRESULT* hr)
    {
        std::vector<IPin*> pins(count, nullptr);
        ULONG fetched = 0;
        *hr = e->Next(count, pins.data(), &fetched);
        std::vector<std::wstring> names;
        for (ULONG i = 0; i < fetched && i < count; i++) {
            PIN_INFO info;
            pins[i]->QueryPinInfo(&info);
            info.pFilter->Release();
            names.push_back(info.achName);
            pins[i]->Release();
        }
        return names;
    }

    // The sample sizes (that is, positions) of the types Next hands out.
    std::vector<ULONG> NextTypes(IEnumMediaTypes* e, ULONG count, HRESULT* hr)
    {
        std::vector<AM_MEDIA_TYPE*> types(count, nullptr);
        ULONG fetched = 0;
        *hr = e->Next(count, types.data(), &fetched);
        std::vector<ULONG> sizes;
        for (ULONG i = 0; i < fetched && i < count; i++) {
            sizes.push_back(types[i]->lSampleSize);
            DeleteMediaType(types[i]);
        }
        return sizes;
    }

    CTestFilter filter;
};

TEST_F(EnumeratorsTest, PinsArePassedOverWhereAPositionHoldsNone)
{
    IEnumPins* e = NULL;
    ASSERT_EQ(filter.EnumPins(&e), S_OK);
    HRESULT hr = E_FAIL;
    EXPECT_EQ(NextPins(e, 3, &hr), (std::vector<std::wstring>{ L"first", L"last" }));
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_TRUE(NextPins(e, 1, &hr).empty());
    EXPECT_EQ(hr, S_FALSE);

    ASSERT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(1), S_OK);
    IEnumPins* clone = NULL;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    EXPECT_EQ(NextPins(clone, 1, &hr), (std::vector<std::wstring>{ L"last" }));
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(e->Skip(3), S_FALSE);
    EXPECT_TRUE(NextPins(e, 1, &hr).empty());

    IPin* two[2] = { NULL, NULL };
    EXPECT_EQ(e->Next(2, two, NULL), E_INVALIDARG);
    void* other = NULL;
    EXPECT_EQ(e->QueryInterface(IID_IEnumMediaTypes, &other), E_NOINTERFACE);

    // A changed pin list stops the enumerator until it is reset.
    filter.IncrementPinVersion();
    EXPECT_EQ(e->Skip(1), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_TRUE(NextPins(e, 1, &hr).empty());
    EXPECT_EQ(hr, VFW_E_ENUM_OUT_OF_SYNC);
    ASSERT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(NextPins(e, 1, &hr), (std::vector<std::wstring>{ L"first" }));
    clone->Release();
    e->Release();
}

TEST_F(EnumeratorsTest, MediaTypesComeInTheirPinsOrder)
{
    IEnumMediaTypes* e = NULL;
    ASSERT_EQ(filter.m_first.EnumMediaTypes(&e), S_OK);
    HRESULT hr = E_FAIL;
    EXPECT_EQ(NextTypes(e, 2, &hr), (std::vector<ULONG>{ 0, 1 }));
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(NextTypes(e, 2, &hr), (std::vector<ULONG>{ 2 }));
    EXPECT_EQ(hr, S_FALSE);

    ASSERT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(1), S_OK);
    IEnumMediaTypes* clone = NULL;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    EXPECT_EQ(e->Skip(3), S_FALSE);
    EXPECT_EQ(NextTypes(clone, 1, &hr), (std::vector<ULONG>{ 1 }));

    filter.m_first.IncrementTypeVersion();
    EXPECT_EQ(clone->Skip(1), VFW_E_ENUM_OUT_OF_SYNC);
    ASSERT_EQ(clone->Reset(), S_OK);
    EXPECT_EQ(NextTypes(clone, 1, &hr), (std::vector<ULONG>{ 0 }));
    clone->Release();
    e->Release();

    // A pin without types gives none.
    ASSERT_EQ(filter.m_last.EnumMediaTypes(&e), S_OK);
    EXPECT_TRUE(NextTypes(e, 1, &hr).empty());
    EXPECT_EQ(hr, S_FALSE);
    e->Release();
}

}  // namespace
