/*
 * Answers CEnumList's questions by asking the owning filter or pin, and hands out items the caller
 * must give back: a referenced pin or a media type in task memory.
 */
#include "enumerators.h"

#include "basefilter.h"
#include "basepin.h"
#include "mtype.h"

LONG PinList::Version(CBaseFilter* pFilter)
{
    return pFilter->GetPinVersion();
}

bool PinList::Has(CBaseFilter* pFilter, int position)
{
    return position < pFilter->GetPinCount();
}

HRESULT PinList::Fetch(CBaseFilter* pFilter, int& position, IPin** ppPin)
{
    int count = pFilter->GetPinCount();
    while (position < count) {
        // The position moves past empty entries too: with three entries and entry 1 NULL, a fetch
        // from 1 returns pin 2 and leaves the position at 3.
        CBasePin* pPin = pFilter->GetPin(position++);
        if (pPin != NULL) {
            *ppPin = pPin;
            pPin->AddRef();
            return S_OK;
        }
    }
    return S_FALSE;
}

LONG MediaTypeList::Version(CBasePin* pPin)
{
    return pPin->GetMediaTypeVersion();
}

bool MediaTypeList::Has(CBasePin* pPin, int position)
{
    CMediaType cmt;
    return pPin->GetMediaType(position, &cmt) == S_OK;
}

HRESULT MediaTypeList::Fetch(CBasePin* pPin, int& position, AM_MEDIA_TYPE** ppMediaType)
{
    CMediaType cmt;
    // Any result but S_OK, other success codes included, ends the list.
    if (pPin->GetMediaType(position, &cmt) != S_OK)
        return S_FALSE;
    position++;
    AM_MEDIA_TYPE* pmt = CreateMediaType(&cmt);
    if (pmt == NULL)
        return E_OUTOFMEMORY;
    *ppMediaType = pmt;
    return S_OK;
}
