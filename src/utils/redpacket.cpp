#include "redpacket.h"

#include <cstdlib>
#include <ctime>
#include <set>

int CalculateRedPacketValue(int total, int count, std::vector<int> &values)
{
    if (total < 1)
        return -1;
    if (count < 1)
        return -2;
    if (total < count)
        return -3;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // count - 1 distinct cut points inside (0, total) cut it into count parts.
    std::set<int> cuts{0, total};
    while (static_cast<int>(cuts.size()) < count + 1)
        cuts.insert(std::rand() % (total - 1) + 1);
    values.clear();
    int previous = 0;
    for (auto cut = std::next(cuts.begin()); cut != cuts.end(); ++cut) {
        values.push_back(*cut - previous);
        previous = *cut;
    }
    return 0;
}
