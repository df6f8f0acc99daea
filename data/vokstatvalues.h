#pragma once

// The five counts of one statistics row, in the order the sync rows use.
struct VokStatValues
{
    int time = 0;
    int newCount = 0;
    int rvw = 0;
    int fin = 0;
    int score = 0;
};
