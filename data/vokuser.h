#pragma once

#include <QString>

// What the program keeps of one user account (a row of table users, with the
// name of the user's group).
struct VokUser
{
    QString username;
    QString email;
    int grpid = 0;
    int vip = 0;
    // The _id of the user's notebook book; names the notebook database.
    QString notebkid;
    QString groupName;
};
