// Generates the screening threshold table: a 544 x 544 blue-noise rank matrix made by the
// void-and-cluster method (Gaussian energy, sigma 1.5, truncated to a 13 x 13 window on the torus),
// scaled to 0..65535 and written in the stored table form with 16 plane transforms.
// Usage: thresholdgen <output file> [seed]

#include "printdata/ThresholdTableFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int N = threshold_file::kSize;
constexpr int P = N * N;
constexpr int R = 6;  // kernel radius
constexpr double kSigma = 1.5;

double kernel[2 * R + 1][2 * R + 1];

uint64_t rngState = 0;
uint64_t Next() {  // splitmix64
    uint64_t z = (rngState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Tournament tree over the pixels whose bit equals `want`, picking the largest (or smallest) energy.
struct Tree {
    const std::vector<double>* energy;
    const std::vector<uint8_t>* bits;
    uint8_t want;
    bool largest;
    int leaves = 1;
    std::vector<int> node;

    int Better(int a, int b) const {
        if (a < 0) return b;
        if (b < 0) return a;
        const double ea = (*energy)[a], eb = (*energy)[b];
        if (ea == eb) return a < b ? a : b;
        return (largest ? ea > eb : ea < eb) ? a : b;
    }
    void Build() {
        while (leaves < P) leaves *= 2;
        node.assign(2 * leaves, -1);
        for (int i = 0; i < P; ++i) node[leaves + i] = (*bits)[i] == want ? i : -1;
        for (int i = leaves - 1; i >= 1; --i) node[i] = Better(node[2 * i], node[2 * i + 1]);
    }
    void Update(int i) {
        int k = leaves + i;
        node[k] = (*bits)[i] == want ? i : -1;
        for (k /= 2; k >= 1; k /= 2) node[k] = Better(node[2 * k], node[2 * k + 1]);
    }
    int Top() const { return node[1]; }
};

struct Field {
    std::vector<uint8_t> bits = std::vector<uint8_t>(P, 0);
    std::vector<double> energy = std::vector<double>(P, 0.0);
    std::vector<Tree*> trees;

    void Splat(int p, double sign) {
        const int y = p / N, x = p % N;
        for (int dy = -R; dy <= R; ++dy) {
            const int yy = (y + dy + N) % N;
            for (int dx = -R; dx <= R; ++dx) {
                const int q = yy * N + (x + dx + N) % N;
                energy[q] += sign * kernel[dy + R][dx + R];
            }
        }
    }
    void Refresh(int p) {
        const int y = p / N, x = p % N;
        for (int dy = -R; dy <= R; ++dy) {
            const int yy = (y + dy + N) % N;
            for (int dx = -R; dx <= R; ++dx)
                for (Tree* t : trees) t->Update(yy * N + (x + dx + N) % N);
        }
    }
    // Energy counts the pixels whose bit is `of`.
    void Recompute(uint8_t of) {
        std::fill(energy.begin(), energy.end(), 0.0);
        for (int p = 0; p < P; ++p)
            if (bits[p] == of) Splat(p, 1.0);
    }
    void Set(int p, uint8_t v, uint8_t of) {
        if (bits[p] == v) return;
        bits[p] = v;
        Splat(p, v == of ? 1.0 : -1.0);
        Refresh(p);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: thresholdgen <output file> [seed]\n");
        return 2;
    }
    rngState = argc > 2 ? std::strtoull(argv[2], nullptr, 0) : 0x5A4F52564Bull;
    for (int dy = -R; dy <= R; ++dy)
        for (int dx = -R; dx <= R; ++dx)
            kernel[dy + R][dx + R] = std::exp(-(dx * dx + dy * dy) / (2.0 * kSigma * kSigma));

    std::vector<int> rank(P, -1);
    Field f;
    // Initial pattern: a tenth of the pixels at random.
    int ones = 0;
    while (ones < P / 10) {
        const int p = static_cast<int>(Next() % P);
        if (!f.bits[p]) {
            f.bits[p] = 1;
            ++ones;
        }
    }
    f.Recompute(1);
    Tree cluster{&f.energy, &f.bits, 1, true};
    Tree voids{&f.energy, &f.bits, 0, false};
    cluster.Build();
    voids.Build();
    f.trees = {&cluster, &voids};
    for (long it = 0; it < 20L * P; ++it) {  // swap tightest cluster into largest void until stable
        const int c = cluster.Top();
        f.Set(c, 0, 1);
        const int v = voids.Top();
        if (v == c) {
            f.Set(c, 1, 1);
            break;
        }
        f.Set(v, 1, 1);
    }
    const std::vector<uint8_t> protoBits = f.bits;
    const std::vector<double> protoEnergy = f.energy;
    const int protoOnes = ones;

    // Ranks below the prototype: remove tightest clusters.
    for (int n = protoOnes; n > 0; --n) {
        const int c = cluster.Top();
        rank[c] = n - 1;
        f.Set(c, 0, 1);
    }
    // Up to half: fill largest voids.
    f.bits = protoBits;
    f.energy = protoEnergy;
    cluster.Build();
    voids.Build();
    ones = protoOnes;
    for (; ones < P / 2; ++ones) {
        const int v = voids.Top();
        rank[v] = ones;
        f.Set(v, 1, 1);
    }
    // Upper half: fill the tightest clusters of the remaining empty pixels.
    f.Recompute(0);
    Tree zeroCluster{&f.energy, &f.bits, 0, true};
    zeroCluster.Build();
    f.trees = {&zeroCluster};
    for (; ones < P; ++ones) {
        const int z = zeroCluster.Top();
        rank[z] = ones;
        f.Set(z, 1, 0);
    }

    std::vector<uint16_t> base(P);
    for (int p = 0; p < P; ++p) {
        if (rank[p] < 0) {
            std::fprintf(stderr, "pixel %d has no rank\n", p);
            return 1;
        }
        base[p] = static_cast<uint16_t>((static_cast<uint64_t>(rank[p]) * 65536u) / P);
    }
    // Planes: shifts along a low-discrepancy sequence, with the four orientations in turn.
    threshold_file::PlaneTransform planes[threshold_file::kPlanes];
    for (int p = 0; p < threshold_file::kPlanes; ++p) {
        const double a = std::fmod(p * 0.6180339887498949, 1.0);
        const double b = std::fmod(p * 0.7548776662466927, 1.0);
        planes[p].dx = static_cast<uint16_t>(a * N);
        planes[p].dy = static_cast<uint16_t>(b * N);
        planes[p].transpose = static_cast<uint8_t>(p & 1);
        planes[p].mirror = static_cast<uint8_t>((p >> 1) & 1);
    }
    const std::vector<uint8_t> bytes = threshold_file::Encode(base.data(), planes, 0x2A7E1D05u);
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
