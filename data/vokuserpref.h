#pragma once

#include <QMap>
#include <QString>

// One user's learning preferences (a row of table userprefs), with the
// database preferences that travel with them ("atoq", "qtype") in extras.
struct VokUserPref
{
    // The study order of new items (the column keeps its historic name).
    int skin_id = -1;
    int review_order = 0;
    int review_pattern = 0;
    int easyread = 19;
    int show_new_answer = 0;
    int def_qtype = 0;
    int pause_yes = 1000;
    int pause_no = -1;
    QMap<QString, QString> extras;
};
