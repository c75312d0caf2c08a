#pragma once

struct ps_decoder_s;

// The cepstral mean that a pocketsphinx decoder subtracts from every frame it hears. The decoder
// estimates it from the utterances it has finished and until then uses the acoustic model's
// initial estimate, which lies far from the audio heard here (other levels and microphones,
// synthesised voices): a new decoder's whole first utterance was heard with the wrong mean and
// came out garbled ("per month" as "per la if"). During a decoder's first utterance the mean
// follows the frames heard so far instead; later utterances keep the decoder's own estimate.
class CepstralMeanWarmUp
{
public:
    // At the start of an utterance: whether its mean follows its frames.
    void startUtterance(ps_decoder_s *decoder);
    // After the decoder has processed more of the utterance's audio.
    void update(ps_decoder_s *decoder) const;

private:
    bool m_following = false;
};
