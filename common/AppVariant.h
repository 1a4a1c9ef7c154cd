// AppVariant.h - the shared code is built once for each dialog program. The
// board updater's build defines KR_UPDATER_BUILD; the few places where the two
// programs differ read these constants instead of keeping two copies.
#pragma once

#if defined(KR_UPDATER_BUILD)
#define KR_APP_IS_UPDATER 1
#else
#define KR_APP_IS_UPDATER 0
#endif

namespace AppVariant {

const bool kUpdater = KR_APP_IS_UPDATER != 0;

// Profile values are read into a buffer of this many characters (one for the
// terminator): 259 characters in the control application, 127 in the updater.
const int kIniValueBuffer = kUpdater ? 128 : 260;

// USB speed detection: the updater also counts boards above bcdUSB 0x0300.
const bool kCountAboveUsb3 = kUpdater;

// Board setting block: the updater reads the older, shorter form.
const int kSettingImageSize = kUpdater ? 512 : 1024;  // bytes held in the record's image copy
const int kSettingTagCount = kUpdater ? 17 : 21;      // tag/value pairs at the start of the image

// The device wrapper's refusal text for board code 3 (worded as each program has it).
const char* const kNotImplementedText = kUpdater ? "Not inplemented yet." : "Not implemented yet.";

}  // namespace AppVariant
