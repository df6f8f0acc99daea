#pragma once

#include <QString>
#include <QVector>

// One level group of a kbase as the user sees it.
struct VokRank
{
    int rank = 0;
    QString name;
    QVector<int> levels;
};

// One knowledge base and the rules by which its items are learned.
struct VokKbase
{
    int iid = 0;
    QString _id;
    QString name;
    int type = 0;
    bool has_guide = false;
    int pronounced = 0;
    bool read_aided = false;
    QString dict_bkid;
    int new_weight = 10;
    int review_weight = 5;
    int finish_weight = 20;
    QString lang_code;
    int rel_kbiid = 0;
    int voice_pkiid = 0;
    int def_study_order = 0;
    QVector<VokRank> ranks;
    QVector<QString> answer_prefixes;
    QVector<QVector<int>> review_schemes;
    QVector<QVector<int>> downgrade_schemes;
    QVector<QVector<int>> upgrade_schemes;
    // View flags per level, at index level + 1 (levels -1 to 15); -1 = not given.
    QVector<int> target_view_schemes;
};
