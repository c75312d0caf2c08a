#include "cepstral_mean_warm_up.h"

#include <pocketsphinx.h>
#include <sphinxbase/feat.h>

void CepstralMeanWarmUp::startUtterance(ps_decoder_t *decoder)
{
    // The live estimate counts the frames it was made from; none before the first utterance.
    m_following = ps_get_feat(decoder)->cmn_struct->nframe == 0;
}

void CepstralMeanWarmUp::update(ps_decoder_t *decoder) const
{
    if (!m_following)
        return;
    cmn_t *mean = ps_get_feat(decoder)->cmn_struct;
    if (mean->nframe <= 0)
        return;
    for (int32 i = 0; i < mean->veclen; ++i)
        mean->cmn_mean[i] = mean->sum[i] / mfcc_t(mean->nframe);
}
