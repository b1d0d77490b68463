#pragma once

#include <QString>

// A school's sound file for the tests: a WAV file of `seconds` of a 440 Hz tone at `level`
// (0: silence, 1: full scale), 22050 Hz mono 16-bit, a rate of its own that the sound path has to
// convert. False when the file cannot be written.
bool writeTestWave(const QString& path, double seconds, double level = 0.5);
