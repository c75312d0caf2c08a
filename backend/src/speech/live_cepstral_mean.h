#pragma once

struct ps_decoder_s;

// The cepstral mean that a pocketsphinx decoder subtracts from every frame it hears. The decoder
// keeps a running sum of the frames it has heard, but takes its mean from it only at the end of
// an utterance; until its first utterance ends it uses the acoustic model's initial estimate,
// which lies far from the audio heard here (other levels and microphones, synthesised voices):
// a new decoder's whole first utterance was heard with the wrong mean and came out garbled
// ("per month" as "per la if"), and a new speaker's first turn with the last speaker's mean.
// Here the mean follows the frames as they are heard.
namespace LiveCepstralMean {

// Sets the decoder's mean to that of the frames it has heard so far (its decaying window);
// called after each piece of audio it has processed.
void follow(ps_decoder_s *decoder);

} // namespace LiveCepstralMean
