/*
 * Overwrites the decoder's cepstral mean with the running sum of its heard frames divided by their
 * count.
 */
#include "speech/live_cepstral_mean.h"

#include <pocketsphinx.h>
#include <sphinxbase/feat.h>

void LiveCepstralMean::follow(ps_decoder_t *decoder)
{
    const feat_t *features = ps_get_feat(decoder);
    cmn_t *mean = features != nullptr ? features->cmn_struct : nullptr;
    // A count of zero is skipped, so the division never divides by zero.
    if (mean == nullptr || mean->nframe <= 0) // a model without a cepstral mean to follow
        return;
    for (int32 i = 0; i < mean->veclen; ++i)
        mean->cmn_mean[i] = mean->sum[i] / mfcc_t(mean->nframe);
}
