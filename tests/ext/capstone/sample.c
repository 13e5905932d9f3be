/* Code for the comparison with objdump: calls, jumps, tables, strings,
   floating point and vector loops, built with optimisation. */
static int table[64];
static const char* names[] = {"zero", "one", "two", "three"};
/* External linkage means other code could change it, so add_arrays must load it from memory. */
double scale = 1.5;

/* noinline keeps a real call in dispatch for the branch check. The mask keeps the index within 0
   to 63, even for a negative x: -1 gives 63. */
__attribute__((noinline)) int helper(int x) { return x * 3 + table[x & 63]; }

const char* name_of(unsigned i) { return i < 4 ? names[i] : "many"; }

int dispatch(int op, int a, int b) {
    switch (op) {
    case 0: return a + b;
    case 1: return a - b;
    case 2: return a * b;
    case 3: return b ? a / b : 0;
    /* The mask keeps the shift count below the width of int. */
    case 4: return a << (b & 31);
    case 5: return helper(a) ^ b;
    case 6: return a > b ? a : b;
    default: return -1;
    }
}

/* restrict promises that the arrays do not overlap, which lets the compiler use vector
   instructions without checking. */
void add_arrays(float* restrict out, const float* restrict x, const float* restrict y, int n) {
    for (int i = 0; i < n; ++i) out[i] = x[i] * (float)scale + y[i];
}

long sum(const long* p, long n) {
    long s = 0;
    while (n--) s += *p++;
    return s;
}

void fill(char* p, int c, unsigned long n) {
    while (n--) *p++ = (char)c;
}

unsigned long long mix(unsigned long long v) {
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return v + (unsigned long long)__builtin_popcountll(v);
}
