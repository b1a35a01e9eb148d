#pragma once
// Columns and grid lines of the per-head row grids: five columns when the heads fill them, else
// four, else three; four heads or fewer sit in one line. No heads: one column, no rows.
struct HeadGrid {
    int columns = 1;
    int lines = 1;

    static int Columns(int heads) {
        if (heads <= 0) return 1;
        if (heads <= 4) return heads;
        if (heads % 5 == 0) return 5;
        if (heads % 4 == 0) return 4;
        return 3;
    }
    // The calibration page: the rows' lines and two more.
    static HeadGrid ForPage(int heads) {
        const int k = Columns(heads);
        return {k, (heads > 0 ? (heads + k - 1) / k : 0) + 2};
    }
    // The installation dialog counts (heads + 4) / columns lines and two more.
    static HeadGrid ForInstall(int heads) {
        const int k = Columns(heads);
        return {k, (heads > 0 ? (heads + 4) / k : 0) + 2};
    }
};
