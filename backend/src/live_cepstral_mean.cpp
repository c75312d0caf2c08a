/*
 * Sets the decoder's cepstral mean to the running sum divided by the frame count, and leaves it
 * unchanged before the first frame.
 */
#include "live_cepstral_mean.h"

#include <pocketsphinx.h>
#include <sphinxbase/feat.h>

void LiveCepstralMean::follow(ps_decoder_t *decoder)
{
    cmn_t *mean = ps_get_feat(decoder)->cmn_struct;
    if (mean->nframe <= 0)
        return;
    for (int32 i = 0; i < mean->veclen; ++i)
        mean->cmn_mean[i] = mean->sum[i] / mfcc_t(mean->nframe);
}
