// An ALSA device that cannot be opened, for the tests of the sound bell on the sound card: its
// open answers with the error of its "error" field (EBUSY by default), as a card held by a
// desktop's sound server answers. Loaded by ALSA itself from the tests' asoundrc:
//   pcm_type.zorvatfail { lib "/path/of/this/module.so" }
//   pcm.zorvat_busy { type zorvatfail error 16 }
#include <alsa/asoundlib.h>

#include <cerrno>

extern "C" {
int _snd_pcm_zorvatfail_open(snd_pcm_t**, const char*, snd_config_t*, snd_config_t* conf, snd_pcm_stream_t, int)
{
    long error = EBUSY;
    snd_config_t* entry = nullptr;
    if (snd_config_search(conf, "error", &entry) >= 0)
        snd_config_get_integer(entry, &error);
    return -static_cast<int>(error);
}
// The version symbol ALSA looks for beside the open function (the macro ends with its own ";").
SND_DLSYM_BUILD_VERSION(_snd_pcm_zorvatfail_open, SND_PCM_DLSYM_VERSION)
}
