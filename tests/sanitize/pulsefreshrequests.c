/*
 * Preloaded into the AddressSanitizer runs (scripts/sanitize.sh): the sound
 * server library hands out no recycled objects.
 *
 * libpulse keeps the objects it frees (a request's pa_operation among them)
 * on free lists of its own and gives them out again, and LeakSanitizer,
 * which knows only an object's first malloc, then reports requests that
 * were given back: some of GStreamer's PulseAudio plugin's at its start, and
 * one our sound server client had made (PulseAudioClient::defaultName), at
 * random. With the lists always empty every object is a malloc of its own:
 * those reports are gone, and a request nobody gives back is still reported,
 * at the call that made it. What the lists keep is reachable, never
 * reported.
 *
 * Replaces the function libpulse calls in its private common library through
 * the dynamic linker; neither instrumented nor linked to a sanitizer runtime,
 * as it is preloaded into every program the tests run (the sound server, the
 * browser's helpers, the media room server) and changes nothing but a cache
 * where libpulse is loaded.
 */

void *pa_flist_pop(void *list);

void *pa_flist_pop(void *list)
{
    (void)list;
    return 0;
}
