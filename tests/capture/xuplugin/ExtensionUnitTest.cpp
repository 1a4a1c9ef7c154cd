// The node plug-in's object as the kernel-streaming proxy uses it: created
// only inside an aggregate, given its node id and IKsControl, and turning each
// IExtensionUnit call into one node property request.
#include <gtest/gtest.h>

#include "ExtensionPluginModule.h"
#include "ExtensionUnitControls.h"
#include "IExtensionUnit.h"
#include "KsNodeInterfaces.h"
#include "ZelExtensionPlugin.h"

#include <string.h>
#include <vector>

namespace {

// An IKsControl that records each request and answers as scripted.
class CScriptedKsControl : public IKsControl {
public:
    // One request as the plug-in sent it. Of the data pointer only its presence is kept, since the
    // buffer belongs to the caller and may be gone when the test looks.
    struct Call {
        KSP_NODE request;
        ULONG propertyLength;
        bool dataGiven;
        ULONG dataLength;
    };

    // The answer given to each KsProperty call until the test changes it. The result and the
    // returned length are independent, so a failure code can carry a length.
    HRESULT m_result = S_OK;
    ULONG m_returned = 0;
    std::vector<Call> m_calls;
    // Starts at one for the test's own reference. Release only counts and never deletes, because
    // the object is a fixture member or a local variable.
    LONG m_refs = 1;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IKsControl)) {
            *ppv = static_cast<IKsControl*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return (ULONG)++m_refs; }
    STDMETHOD_(ULONG, Release)() override { return (ULONG)--m_refs; }
    STDMETHOD(KsProperty)(PKSPROPERTY property, ULONG length, LPVOID data, ULONG dataLength, ULONG* returned) override
    {
        Call call;
        // The fill makes bytes that were not sent stand out. A request of only 24 bytes would
        // leave NodeId as 0xCCCCCCCC instead of a believable zero.
        memset(&call.request, 0xCC, sizeof(call.request));
        memcpy(&call.request, property, length < sizeof(KSP_NODE) ? length : sizeof(KSP_NODE));
        call.propertyLength = length;
        call.dataGiven = data != NULL;
        call.dataLength = dataLength;
        m_calls.push_back(call);
        // Written even when the result is a failure, because a size query gets its length together
        // with the more-data error.
        if (returned)
            *returned = m_returned;
        return m_result;
    }
    STDMETHOD(KsMethod)(PKSMETHOD, ULONG, LPVOID, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHOD(KsEvent)(PKSEVENT, ULONG, LPVOID, ULONG, ULONG*) override { return E_NOTIMPL; }
};

// An aggregating object as the proxy's node object: counts its references and
// hands every other interface to the plug-in inside it.
class CTestOuter : public IUnknown {
public:
    LONG m_refs = 1;
    IUnknown* m_inner = NULL;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        // The outer object must answer for IUnknown itself, since that pointer is the identity of
        // the whole aggregate. Passing it inward would expose the inner unknown, whose references
        // are counted separately.
        if (IsEqualIID(riid, IID_IUnknown)) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_inner ? m_inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return (ULONG)++m_refs; }
    STDMETHOD_(ULONG, Release)() override { return (ULONG)--m_refs; }
};

// The answer to a query made without a buffer: a failure code, yet the returned length holds the
// size needed.
const HRESULT kMoreData = HRESULT_FROM_WIN32(ERROR_MORE_DATA);

class ExtensionUnitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.Loaded());
        ASSERT_EQ(m_module.GetClassObject(CLSID_ExtensionUnit, IID_IClassFactory, (void**)&m_factory), S_OK);
    }
    // Releases whatever the test has not released itself; tests that do so set the pointer to
    // NULL. The interface goes before the inner unknown, as its references count on the outer
    // object. This runs while m_control still exists, so the plug-in can release it, and before
    // m_module is destroyed.
    void TearDown() override
    {
        if (m_unit)
            m_unit->Release();
        if (m_outer.m_inner)
            m_outer.m_inner->Release();
        if (m_factory)
            m_factory->Release();
    }

    // For tests that check whether the server can unload, which needs the factory gone. The NULL
    // keeps TearDown from releasing it again.
    void ReleaseFactory()
    {
        m_factory->Release();
        m_factory = NULL;
    }

    // The object aggregated onto m_outer, introduced as the proxy does.
    void CreateOnNode(DWORD nodeId, bool giveControl)
    {
        // Aggregation allows only IID_IUnknown here. What comes back is the inner unknown, the one
        // pointer that controls the contained object's own lifetime.
        ASSERT_EQ(m_factory->CreateInstance(&m_outer, IID_IUnknown, (void**)&m_outer.m_inner), S_OK);
        IKsNodeControl* nodeControl = NULL;
        ASSERT_EQ(m_outer.m_inner->QueryInterface(IID_IKsNodeControl, (void**)&nodeControl), S_OK);
        EXPECT_EQ(nodeControl->put_NodeId(nodeId), S_OK);
        if (giveControl) {
            EXPECT_EQ(nodeControl->put_KsControl(&m_control), S_OK);
        }
        nodeControl->Release();
        // This reference is counted on m_outer, not on the contained object.
        ASSERT_EQ(m_outer.m_inner->QueryInterface(IID_IExtensionUnit, (void**)&m_unit), S_OK);
    }

    ExtensionPluginModule m_module;
    IClassFactory* m_factory = NULL;
    CTestOuter m_outer;
    CScriptedKsControl m_control;
    IExtensionUnit* m_unit = NULL;
};

TEST_F(ExtensionUnitTest, OnlyAggregatedObjectsAreCreated)
{
    IUnknown* object = NULL;
    // Creation without an outer object fails whichever interface is asked for.
    EXPECT_EQ(m_factory->CreateInstance(NULL, IID_IUnknown, (void**)&object), E_FAIL);
    EXPECT_EQ(m_factory->CreateInstance(NULL, IID_IExtensionUnit, (void**)&object), E_FAIL);
    // An outer object may ask only for the inner unknown.
    EXPECT_EQ(m_factory->CreateInstance(&m_outer, IID_IExtensionUnit, (void**)&object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, (IUnknown*)NULL);
    // The refused creation kept no reference to the outer object.
    EXPECT_EQ(m_outer.m_refs, 1);
    // Nothing is left of the failed creations: only the factory holds the server.
    EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);
    ReleaseFactory();
    EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

TEST_F(ExtensionUnitTest, TheContainedObjectDelegatesToItsOuterObject)
{
    CreateOnNode(0, true);
    EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);
    // The interface's references are the outer object's.
    LONG before = m_outer.m_refs;
    m_unit->AddRef();
    EXPECT_EQ(m_outer.m_refs, before + 1);
    m_unit->Release();
    EXPECT_EQ(m_outer.m_refs, before);
    // Its IUnknown is the outer object.
    IUnknown* identity = NULL;
    ASSERT_EQ(m_unit->QueryInterface(IID_IUnknown, (void**)&identity), S_OK);
    // Both ways of asking must lead to one pointer, as COM compares objects by their IUnknown.
    EXPECT_EQ(identity, static_cast<IUnknown*>(&m_outer));
    identity->Release();

    // The contained object goes with the inner unknown and releases the IKsControl.
    LONG controlRefs = m_control.m_refs;
    // Releasing the interface only lowers the outer count. It is the release of the inner unknown
    // that destroys the contained object, and with it the reference on the IKsControl, from 2 back
    // to 1.
    m_unit->Release();
    m_unit = NULL;
    m_outer.m_inner->Release();
    m_outer.m_inner = NULL;
    EXPECT_EQ(m_control.m_refs, controlRefs - 1);
    ReleaseFactory();
    EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

TEST_F(ExtensionUnitTest, EachCallIsOneNodeRequest)
{
    // A node id other than zero shows that the number given is really carried into each request.
    CreateOnNode(5, true);
    BYTE buffer[32];
    ULONG size = 0;
    // The expected requests, in the order in which the calls below are made. The two info methods
    // use id 0, while the property methods pass their own id. Size queries give no buffer and a
    // length of 0.
    struct Case {
        const char* method;
        ULONG id;
        ULONG flags;
        bool dataGiven;
        ULONG dataLength;
    };
    // clang-format off
    const Case cases[] = {
        { "get_InfoSize",     0, 0x10000001, false, 0 },
        { "get_Info",         0, 0x10000001, true, 16 },
        { "get_PropertySize", 2, 0x10000001, false, 0 },
        { "get_Property",     2, 0x10000001, true, 32 },
        { "put_Property",     1, 0x10000002, true, 32 },
    };
    // clang-format on
    m_unit->get_InfoSize(&size);
    // The return values are not looked at here, since only the recorded requests matter.
    m_unit->get_Info(16, buffer);
    m_unit->get_PropertySize(2, &size);
    m_unit->get_Property(2, 32, buffer);
    m_unit->put_Property(1, 32, buffer);
    // This stops the test on a wrong number of calls, because the loop uses the call's index to
    // read the table.
    ASSERT_EQ(m_control.m_calls.size(), sizeof(cases) / sizeof(cases[0]));

    for (size_t i = 0; i < m_control.m_calls.size(); ++i) {
        SCOPED_TRACE(cases[i].method);
        const CScriptedKsControl::Call& call = m_control.m_calls[i];
        // 16 bytes of GUID, 4 each for Id and Flags, then 4 each for NodeId and Reserved make 32.
        ASSERT_EQ(call.propertyLength, 32u);
        // The request in memory: the set's GUID, then Id, Flags, NodeId, Reserved.
        const BYTE kSet[16] = { 0x05, 0xAF, 0x60, 0xA5, 0x8A, 0x47, 0x4E, 0x43,
                                0xAF, 0xA8, 0x16, 0xEE, 0x7E, 0x23, 0xF2, 0xBA };
        // Compared with literal bytes, so the check does not depend on the GUID constant in the
        // headers. The first field, A560AF05, lies in memory as 05 AF 60 A5.
        EXPECT_EQ(memcmp(&call.request, kSet, 16), 0);
        EXPECT_EQ(call.request.Property.Id, cases[i].id);
        EXPECT_EQ(call.request.Property.Flags, cases[i].flags);
        EXPECT_EQ(call.request.NodeId, 5u);
        EXPECT_EQ(call.request.Reserved, 0u);
        EXPECT_EQ(call.dataGiven, cases[i].dataGiven);
        EXPECT_EQ(call.dataLength, cases[i].dataLength);
    }
}

TEST_F(ExtensionUnitTest, SizeQueriesTakeTheSizeFromTheMoreDataAnswer)
{
    CreateOnNode(1, true);
    ULONG size = 0;
    m_control.m_result = kMoreData;
    m_control.m_returned = 32;
    // The more-data failure is the expected reply to a size query, so the plug-in turns it into
    // S_OK and hands out the returned length.
    EXPECT_EQ(m_unit->get_PropertySize(1, &size), S_OK);
    EXPECT_EQ(size, 32u);
    m_control.m_returned = 12;
    EXPECT_EQ(m_unit->get_InfoSize(&size), S_OK);
    EXPECT_EQ(size, 12u);

    // A driver that answers the size query with success leaves 123.
    m_control.m_result = S_OK;
    // The control still returns a length of 12, so 123 cannot have come from it.
    EXPECT_EQ(m_unit->get_InfoSize(&size), S_OK);
    EXPECT_EQ(size, 123u);

    // Any other answer is passed on; the property size is left alone.
    const HRESULT missing = HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND);
    m_control.m_result = missing;
    // A marker value: had the failed call written anything to the size, 77 would be gone.
    size = 77;
    EXPECT_EQ(m_unit->get_PropertySize(9, &size), missing);
    EXPECT_EQ(size, 77u);
    BYTE buffer[32];
    EXPECT_EQ(m_unit->get_Property(9, 32, buffer), missing);
    EXPECT_EQ(m_unit->put_Property(9, 32, buffer), missing);
    // The control is still scripted to fail with the other error, so E_POINTER shows that the
    // plug-in itself rejects the null pointer.
    EXPECT_EQ(m_unit->get_PropertySize(1, NULL), E_POINTER);
    EXPECT_EQ(m_unit->get_InfoSize(NULL), E_POINTER);
}

TEST_F(ExtensionUnitTest, WithoutAnIKsControlEveryCallIsRefused)
{
    CreateOnNode(0, false);
    ULONG size = 0;
    BYTE buffer[32];
    EXPECT_EQ(m_unit->get_InfoSize(&size), E_POINTER);
    // Unlike get_PropertySize, get_InfoSize has stored 123 by the time it fails for want of a
    // control.
    EXPECT_EQ(size, 123u);
    EXPECT_EQ(m_unit->get_Info(32, buffer), E_POINTER);
    EXPECT_EQ(m_unit->get_PropertySize(1, &size), E_POINTER);
    EXPECT_EQ(m_unit->get_Property(1, 32, buffer), E_POINTER);
    EXPECT_EQ(m_unit->put_Property(1, 32, buffer), E_POINTER);
    // Ranges are not read at all: not implemented, rather than an empty success.
    EXPECT_EQ(m_unit->get_PropertyRange(1, 32, buffer, buffer, buffer, buffer), E_NOTIMPL);
}

TEST_F(ExtensionUnitTest, ANewIKsControlReleasesTheOldOne)
{
    CreateOnNode(0, true);
    CScriptedKsControl second;
    IKsNodeControl* nodeControl = NULL;
    // The query goes from the contained object to m_outer and from there back to the inner
    // unknown, which finds the interface.
    ASSERT_EQ(m_unit->QueryInterface(IID_IKsNodeControl, (void**)&nodeControl), S_OK);
    EXPECT_EQ(m_control.m_refs, 2);  // ours and the plug-in's
    EXPECT_EQ(nodeControl->put_KsControl(&second), S_OK);
    EXPECT_EQ(m_control.m_refs, 1);
    EXPECT_EQ(second.m_refs, 2);
    // A null control is refused and the current one stays in place, as the request below still
    // reaches the second.
    EXPECT_EQ(nodeControl->put_KsControl(NULL), E_POINTER);
    nodeControl->Release();

    ULONG size = 0;
    m_unit->get_PropertySize(1, &size);
    EXPECT_TRUE(m_control.m_calls.empty());
    EXPECT_EQ(second.m_calls.size(), 1u);
    // Released here and not left to TearDown, because the plug-in holds a reference to the local
    // variable 'second'. TearDown runs after that variable is gone, and the plug-in would then
    // call Release on a dead object.
    m_unit->Release();
    m_unit = NULL;
    m_outer.m_inner->Release();
    m_outer.m_inner = NULL;
    EXPECT_EQ(second.m_refs, 1);
}

}  // namespace
