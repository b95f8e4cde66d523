// Makes ALSA's interleaved write report an error instead of writing, as a real device does after an underrun or
// a suspend, which ALSA's null and file plugins never report themselves.
#pragma once

// The next Count writes of any PCM in this process return Error (a negative errno) and write nothing.
void InjectAlsaWriteErrors(int Error, int Count);
// Injected errors not yet returned.
int PendingAlsaWriteErrors();
