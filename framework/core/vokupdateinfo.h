#pragma once

#include <string>

// The update-information reply of the online service, filled by its client
// library. Field 1 is the version number (an update exists when it reads as
// a number above 0), 2 the package address, 3 the description as HTML, 6 the
// version text and 7 the importance level; 0, 4 and 5 are not read.
struct VokUpdateInfo
{
    static constexpr int FieldCount = 8;
    std::string fields[FieldCount];

    void clear()
    {
        for (std::string& field : fields)
            field.clear();
    }
    bool hasUpdate() const;
};
