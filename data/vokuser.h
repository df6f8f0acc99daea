#pragma once

#include <QString>

// What the program keeps of one user account (a row of table users, with the
// name of the user's group). An empty userId means "no record".
struct VokUser
{
    QString userId;
    QString username;
    QString email;
    int grpid = 4;
    int vip = -1;
    QString groupName;
    // The _id of the user's notebook book; names the notebook database.
    QString notebkid;
};
