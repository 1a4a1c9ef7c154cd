// TagRadios.cpp - radio pairs for whole setting bytes.
#include "TagRadios.h"

// Maps a setting byte to a pair of radio buttons: zero checks the first, other values the second.
// Storing looks at the second button alone and writes 0 or 1, so a byte of 5 comes back as 1.
void ShowTagRadios(CWnd* dialog, const CKRBSetting& setting, const TagRadioPair* pairs, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const bool second = setting.GetTag(pairs[i].tag) != 0;
        dialog->CheckDlgButton(pairs[i].first, second ? BST_UNCHECKED : BST_CHECKED);
        dialog->CheckDlgButton(pairs[i].second, second ? BST_CHECKED : BST_UNCHECKED);
    }
}

void StoreTagRadios(CWnd* dialog, CKRBSetting& setting, const TagRadioPair* pairs, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        setting.SetTag(pairs[i].tag, dialog->IsDlgButtonChecked(pairs[i].second) == BST_CHECKED ? 1 : 0);
}
