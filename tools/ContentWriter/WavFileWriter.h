#pragma once
// Audio content as a RIFF WAVE file: interleaved samples in [-1, 1] as 16-bit integer or 32-bit
// float PCM, the clips' stored form for sample and test content.

#include <cstdint>
#include <vector>

std::vector<uint8_t> WriteWavFile(const std::vector<float>& samples, int channels, int rate, bool floatSamples);
