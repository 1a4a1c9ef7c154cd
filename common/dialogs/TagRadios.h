// TagRadios.h - radio pairs of the settings dialogs that show one setting byte
// (tag) of the board setting record: the second button stands for a non-zero
// byte, and stores 1 (the first stores 0).
#pragma once

#include <afxwin.h>

#include <stddef.h>

#include "KRBSetting.h"

struct TagRadioPair {
    int first;
    int second;
    int tag;
};

void ShowTagRadios(CWnd* dialog, const CKRBSetting& setting, const TagRadioPair* pairs, size_t count);
void StoreTagRadios(CWnd* dialog, CKRBSetting& setting, const TagRadioPair* pairs, size_t count);
