// FrameworkDll.cpp - a framework DLL for the framework tests: its application
// object is set up when the DLL loads, and its resources are its own.
#include <afxwin.h>

namespace {

class CTestDllApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        m_initialised = TRUE;
        return TRUE;
    }
    BOOL m_initialised = FALSE;
};

CTestDllApp theDllApp;

}  // namespace

// Fills name with the DLL's application name and text with string 300 of its
// resources; returns whether InitInstance ran and the resources are the DLL's.
extern "C" __declspec(dllexport) int DescribeFramework(char* name, int nameSize, char* text, int textSize)
{
    lstrcpynA(name, AfxGetApp()->m_pszAppName, nameSize);
    CString loaded;
    loaded.LoadString(300);
    lstrcpynA(text, loaded, textSize);
    HMODULE self = NULL;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCSTR)&DescribeFramework, &self);
    return theDllApp.m_initialised && AfxGetResourceHandle() == self;
}
