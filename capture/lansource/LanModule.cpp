/*
 * Guards one settings record and one stream pointer with separate locks. LanModuleSetVideoFormat
 * stores a corrected copy under the settings lock, releases it, and only then hands the copy to
 * the registered stream under the stream lock. Readers get copies, so they need no lock while they
 * use the settings.
 */
#include "LanModule.h"

#include <wxutil.h>

#include "ZelLanVideoStream.h"

namespace {

// Lock order: the stream lock, then the filter's state lock, then the
// settings lock, which is never held while another is taken.
CCritSec g_streamLock;
CCritSec g_settingsLock;

LanVideoSettings Defaults()
{
    LanVideoSettings settings;
    LanDefaultSettings(&settings);
    return settings;
}

LanVideoSettings g_settings = Defaults();
CZelLanVideoStream* g_stream = NULL;

}  // namespace

void LanModuleLoad()
{
    CAutoLock lock(&g_settingsLock);
    LanDefaultSettings(&g_settings);
}

LanVideoSettings LanModuleSettings()
{
    CAutoLock lock(&g_settingsLock);
    return g_settings;
}

LanVideoSettings LanModuleSettingsForStart()
{
    CAutoLock lock(&g_settingsLock);
    if (g_settings.ringSlots < 2)
        g_settings.ringSlots = 2;
    return g_settings;
}

int LanModuleSetVideoFormat(const LanVideoSettings* settings)
{
    if (!LanSettingsAcceptable(settings))
        return -1;
    LanVideoSettings copy = *settings;
    LanApplySettingsRules(&copy);
    {
        CAutoLock lock(&g_settingsLock);
        g_settings = copy;
    }
    // LanModuleClearStream waits for this lock, so the stream stays registered until Reinitialise
    // returns.
    CAutoLock lock(&g_streamLock);
    if (g_stream != NULL)
        g_stream->Reinitialise(copy);
    return 0;
}

void LanModuleSetStream(CZelLanVideoStream* stream)
{
    CAutoLock lock(&g_streamLock);
    g_stream = stream;
}

void LanModuleClearStream(CZelLanVideoStream* stream)
{
    CAutoLock lock(&g_streamLock);
    // A stream that has been replaced must not remove its successor.
    if (g_stream == stream)
        g_stream = NULL;
}
