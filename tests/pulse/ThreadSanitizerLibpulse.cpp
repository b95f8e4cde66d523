// Under the thread sanitizer: libpulse is not built for it and hands its own memory and mutexes between its threads
// through lock-free lists and atomics that the sanitizer cannot see, which read as races inside it. Only reports
// from those functions of libpulse are left out; our code, its callbacks included, is checked as everywhere.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:pa_mutex_lock\n"
           "race:pa_iochannel_read_with_ancil_data\n"
           "race:pa_srbchannel_read\n"
           "race:pa_srbchannel_write\n";
}
