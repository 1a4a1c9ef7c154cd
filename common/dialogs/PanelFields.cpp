// PanelFields.cpp - the register panel's edits.
#include "PanelFields.h"

#include "SharedResource.h"

// Moves the register panel's texts between the dialog's controls, the caller and the INI profile,
// without parsing or checking them. Loading and saving walk one shared table of controls and keys,
// so both directions use the same names; AppendPanelOutput works on the separate read-out edit.
CPanelFields ReadPanelFields(CWnd* dialog)
{
    CPanelFields fields;
    CString text;
    dialog->GetDlgItemText(IDC_SLAVE_ADDRESS, text);
    fields.slave = (LPCSTR)text;
    dialog->GetDlgItemText(IDC_SUB_ADDRESS, text);
    fields.sub = (LPCSTR)text;
    dialog->GetDlgItemText(IDC_WRITE_VALUE, text);
    fields.value = (LPCSTR)text;
    dialog->GetDlgItemText(IDC_READ_COUNTS, text);
    fields.count = (LPCSTR)text;
    return fields;
}

namespace {

struct PanelKey {
    int id;
    const char* key;
};

// A row added here is loaded and saved at once, but ReadPanelFields names its controls itself and
// needs its own lines.
const PanelKey kPanelKeys[] = {
    { IDC_SLAVE_ADDRESS, "SlaveAddress" },
    { IDC_SUB_ADDRESS, "SubAddress" },
    { IDC_WRITE_VALUE, "Value" },
    { IDC_READ_COUNTS, "ReadCounts" },
};

}  // namespace

void LoadPanelFields(CWnd* dialog, const CIniProfile& ini)
{
    for (const PanelKey& field : kPanelKeys)
        dialog->SetDlgItemText(field.id, ini.GetString(field.key, ""));
}

void SavePanelFields(CWnd* dialog, const CIniProfile& ini)
{
    for (const PanelKey& field : kPanelKeys) {
        CString text;
        dialog->GetDlgItemText(field.id, text);
        ini.WriteString(field.key, text);
    }
}

void AppendPanelOutput(CWnd* dialog, const CString& text)
{
    CString output;
    dialog->GetDlgItemText(IDC_OUTPUT, output);
    output += text;
    dialog->SetDlgItemText(IDC_OUTPUT, output);
    CEdit* edit = static_cast<CEdit*>(dialog->GetDlgItem(IDC_OUTPUT));
    // LineScroll is relative and stops at the last line, so the full line count is always far
    // enough.
    edit->LineScroll(edit->GetLineCount());
}
