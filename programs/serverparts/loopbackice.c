/*
 * Preloaded into the media room server (LD_PRELOAD). Janus gathers its ICE
 * candidates only on interfaces that are not flagged loopback, whatever its
 * enforce list names; with none left, its ICE library falls back to every
 * other interface of the machine. Listed here without that flag, the
 * loopback interface is one Janus gathers on, and with "lo" as the only
 * interface its configuration allows, 127.0.0.1 is the only address it
 * offers. Nothing else about the interfaces changes.
 */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <ifaddrs.h>
#include <net/if.h>

int getifaddrs(struct ifaddrs **interfaces)
{
    int (*listed)(struct ifaddrs **) = (int (*)(struct ifaddrs **))dlsym(RTLD_NEXT, "getifaddrs");
    if (!listed)
        return -1;
    const int result = listed(interfaces);
    if (result == 0) {
        for (struct ifaddrs *entry = *interfaces; entry; entry = entry->ifa_next)
            entry->ifa_flags &= ~(unsigned int)IFF_LOOPBACK;
    }
    return result;
}
