/*
 * Keeps an adaptive context model in a heap addressed by 32-bit offsets: suffix links lead to
 * shorter contexts, and a state's successor is 0, a position in the raw text below units_start, or
 * a context at or above it. A symbol is tried from the top context downwards, and the encoders run
 * the decoding templates with a prepared count, so both directions change the model alike.
 * finish_symbol then either follows a successor or calls update, which adds the symbol to the
 * contexts that lacked it. When the heap runs out, restore restarts, trims or freezes the model.
 * start must build the root before a symbol is coded.
 */
#include "archive/codec/ppmd_model.h"

#include <algorithm>

namespace ppmdi {

namespace {

constexpr uint16_t kInitBinEsc[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};
// decode_first in the header tests the same limit as a literal 124, so the two must change
// together.
constexpr int kMaxFreq = 124;

}  // namespace

model::model() {
    for (int i = 0; i < 5; ++i)
        fCountClass[i] = static_cast<uint8_t>(i);
    // From 5 on, class k covers k - 4 consecutive values: 5 is class 5, 6 and 7 are class 6, 8 to
    // 10 are class 7. The table sizes depend on it: a binary frequency tops out at 196, and index
    // 195 falls in class 24, the last of the 25 rows.
    for (int i = 5, k = 5, left = 1; i < 260; ++i) {
        fCountClass[i] = static_cast<uint8_t>(k);
        if (--left == 0)
            left = ++k - 4;
    }
    // The classes are even so that binary_prob can add fLastHit in the lowest bit of the column.
    fBinaryClass[0] = 0;
    fBinaryClass[1] = 2;
    for (int i = 2; i < 256; ++i)
        fBinaryClass[i] = i <= 10 ? 4 : 6;
}

void model::start(int order, int method) {
    // Leaves the model as it is and subtracts one for each suffix link below the top: with a
    // maximum order of 8 and a top context three links above the root, fOrderDrop becomes 5.
    if (order < 2) {
        fOrderDrop = fMaxOrder;
        for (uint32_t c = fTopContext; suffix(c) != 0; c = suffix(c))
            --fOrderDrop;
        return;
    }
    // The stamp must differ from the zeros in fMasks, or every symbol would count as masked.
    fMaskStamp = 1;
    std::memset(fMasks, 0, sizeof fMasks);
    fMaxOrder = fOrderDrop = order;
    fRestoreMethod = method;
    _restart();
}

void model::_restart() {
    fMemory.InitSubAllocator();
    // A negative run sets bit 5 of the binary_prob column. With order 8 the run starts at -9, so
    // nine hits that count towards it are needed to leave that half of the row.
    fRunStart = fSuccessRun = -std::min(fMaxOrder, 12) - 1;

    uint32_t const root = fMemory.AllocContext();
    // Suffix 0 marks the root, and the walks down the suffix chain end on it.
    set_suffix(root, 0);
    set_top_index(root, 255);
    set_flags(root, 0);
    // 256 symbols of frequency 1, plus 1 for the escape.
    set_total(root, 257);
    // A state takes 6 bytes and a unit 12, so 256 states fill 128 units.
    uint32_t const array = fMemory.AllocUnits(128);
    set_states(root, array);
    for (int i = 0; i < 256; ++i) {
        uint32_t const s = array + static_cast<uint32_t>(i) * kStateSize;
        set_sym(s, i);
        set_freq(s, 1);
        set_successor(s, 0);
    }
    fLastHit = 0;
    fContext = fTopContext = root;
    fCurrentState = array;
    fOrderDrop = fMaxOrder;

    // i ends one past the last index of the row's class, so higher frequencies start with a
    // smaller escape share. Row 0 divides by 2: 0x3CDD is 15581, and 16384 - 7790 gives the first
    // cell 8594 of 16384 for its symbol.
    for (int row = 0, i = 0; row < 25; ++row) {
        while (fCountClass[i] == row)
            ++i;
        for (int k = 0; k < 8; ++k)
            fBinaryProbs[row * 64 + k] = static_cast<uint16_t>((1 << 14) - kInitBinEsc[k] / (i + 1));
        for (int k = 8; k < 64; k += 8)
            std::memcpy(&fBinaryProbs[row * 64 + k], &fBinaryProbs[row * 64], 8 * sizeof(uint16_t));
    }
    // Rows start at class 3, matching the lookup in escape_estimator. Row 0 ends with i = 1 and
    // calls init(7), which stores 56 with shift 3, so the first mean is 7.
    for (int row = 0, i = 0; row < 24; ++row) {
        while (fCountClass[i + 3] == row + 3)
            ++i;
        for (auto& cell : fSee[row])
            cell.init(2 * i + 5);
    }
}

// The symbol must be present: otherwise the result is the offset just past the last state. Callers
// ask in a suffix context, which holds the symbols of the longer one.
uint32_t model::find_state(uint32_t c, int symbol) const {
    uint32_t s = states(c);
    for (int i = 0; i <= top_index(c) && sym(s) != symbol; ++i)
        s += kStateSize;
    return s;
}

// The row comes from the state's frequency. The column adds up the size class of the suffix
// context, whether the last symbol was a likely one, the context's flags and the sign of the
// success run.
uint16_t& model::binary_prob(uint32_t context) {
    uint32_t const s = one_state(context);
    int const row = fCountClass[freq(s) - 1];
    int const column =
        (fBinaryClass[top_index(suffix(context))] + fLastHit + flags(context) + ((fSuccessRun >> 26) & 0x20)) % 256;
    return fBinaryProbs[row * 64 + column];
}

// A count of 0 lies below the probability and selects the symbol; 0xFFFFFFFF exceeds any 16-bit
// probability and forces the escape. decode_binary does the updates and fills the range.
bool model::encode_binary(uint32_t context, int symbol, sub_range& range) {
    return decode_binary(
               context, [&](int) { return symbol == sym(one_state(context)) ? 0u : 0xFFFFFFFFu; }, range) >= 0;
}

// The prepared count makes decode_first stop at the wanted state. With frequencies 5, 3 and 1, the
// second symbol gives 5, inside its interval 5 to 7; an absent symbol gives 9, past all of them,
// and escapes.
bool model::encode_first(uint32_t context, int symbol, sub_range& range) {
    // The count the decoder would see: the frequencies before the symbol, or all of them for an escape.
    uint32_t low = 0;
    uint32_t s = states(context);
    for (int i = 0; i <= top_index(context) && sym(s) != symbol; ++i, s += kStateSize)
        low += static_cast<uint32_t>(freq(s));
    return decode_first(
               context, [&](uint32_t) { return low; }, range) >= 0;
}

// Masked states must be skipped here just as decode_masked skips them, or the count would point
// into another symbol's interval. An absent symbol yields the sum of the unmasked frequencies,
// which is the escape.
bool model::encode_masked(uint32_t context, int symbol, sub_range& range) {
    uint32_t low = 0;
    uint32_t s = states(context);
    for (int i = 0; i <= top_index(context); ++i, s += kStateSize) {
        if (masked(sym(s)))
            continue;
        if (sym(s) == symbol)
            break;
        low += static_cast<uint32_t>(freq(s));
    }
    return decode_masked(
               context, [&](uint32_t) { return low; }, range) >= 0;
}

// s must not be the first state, since its predecessor is read; decode_first handles the first one
// itself. The limit needs testing only after a swap: the predecessor is at most 124, so a
// frequency above that has just passed it.
void model::update1(uint32_t context, uint32_t s) {
    set_freq(s, freq(s) + 4);
    set_total(context, total(context) + 4);
    fCurrentState = s;
    if (freq(s) > freq(s - kStateSize)) {
        swap_states(s, s - kStateSize);
        fCurrentState = s - kStateSize;
        if (freq(fCurrentState) > kMaxFreq)
            rescale(context);
    }
}

void model::update2(uint32_t context, uint32_t s) {
    fCurrentState = s;
    set_freq(s, freq(s) + 4);
    set_total(context, total(context) + 4);
    if (freq(s) > kMaxFreq)
        rescale(context);
    // A new stamp unmasks all symbols at once without clearing the table. It is 8 bits wide, and
    // finish_symbol handles the wrap to 0.
    ++fMaskStamp;
    fSuccessRun = fRunStart;
}

see2_context* model::escape_estimator(uint32_t context, uint32_t& escape) {
    int const n = top_index(context);
    // With all 256 byte values present there is nothing to estimate. The dummy gives decode_masked
    // an object to update whose sum is not read for an estimate.
    if (n == 255) {
        escape = 1;
        return &fSeeDummy;
    }
    int const row = fCountClass[n + 2] - 3;
    // Bit 0 tells a high average frequency, bit 1 that fewer symbols are unmasked here than the
    // suffix context adds, and flags supply bits 2 to 4, which fills the 32 columns.
    int const column = (total(context) > 11u * static_cast<uint32_t>(n + 1)) +
                       2 * (2 * n < top_index(suffix(context)) + fMaskedCount) + flags(context);
    see2_context* see = &fSee[row][column];
    // mean() also takes the estimate out of the sum, so it may run once per coding step;
    // decode_masked adds the scale back on an escape.
    escape = see->mean();
    return see;
}

// Halves the frequencies, keeps the states sorted and drops those that reach 0. The part of the
// total not owned by symbols is carried in `escape`, so each old frequency must be subtracted
// before it is halved. fCurrentState must be set on entry and is set anew on exit, as the states
// move.
void model::rescale(uint32_t context) {
    int const old_top = top_index(context);
    uint32_t const first = states(context);
    // The current state moves to the front.
    for (uint32_t s = fCurrentState; s != first; s -= kStateSize)
        swap_states(s, s - kStateSize);
    set_freq(first, freq(first) + 4);
    set_total(context, total(context) + 4);
    int escape = static_cast<int>(total(context)) - freq(first);
    // With 1 the halving rounds up and no state disappears; with 0 a frequency of 1 becomes 0 and
    // its state is removed below.
    int const adder = (fOrderDrop != 0 || fRestoreMethod > 2) ? 1 : 0;
    set_freq(first, (freq(first) + adder) >> 1);
    uint32_t sum = static_cast<uint32_t>(freq(first));
    for (int i = 1; i <= old_top; ++i) {
        uint32_t s = first + static_cast<uint32_t>(i) * kStateSize;
        escape -= freq(s);
        set_freq(s, (freq(s) + adder) >> 1);
        sum += static_cast<uint32_t>(freq(s));
        // Stable insertion keeps the frequencies non-increasing.
        while (s != first && freq(s) > freq(s - kStateSize)) {
            swap_states(s, s - kStateSize);
            s -= kStateSize;
        }
    }
    set_total(context, sum);
    uint32_t last = first + static_cast<uint32_t>(old_top) * kStateSize;
    if (freq(last) == 0) {
        int zeros = 0;
        // The zeros are at the end because the states are sorted. The scan stops at the first
        // state at the latest, which gained 4 before halving and so is at least 2.
        while (freq(last) == 0) {
            ++zeros;
            last -= kStateSize;
        }
        escape += zeros;
        int const new_top = old_top - zeros;
        set_top_index(context, new_top);
        if (new_top == 0) {
            // The inline state overlaps the total and the states reference, so symbol, frequency
            // and successor are read before it is written. The new frequency is twice the old one
            // over the escape, rounded up and at most 41: frequency 30 with escape 4 gives 63 / 4
            // = 15.
            int const symbol = sym(first);
            int f = (2 * freq(first) + escape - 1) / escape;
            f = std::min(f, kMaxFreq / 3);
            uint32_t const successor_of_first = successor(first);
            fMemory.FreeUnits(first, static_cast<uint32_t>((old_top + 2) >> 1));
            uint32_t const s = one_state(context);
            set_sym(s, symbol);
            set_freq(s, f);
            set_successor(s, successor_of_first);
            set_flags(context, (flags(context) & 0x10) + (symbol >= 0x40 ? 0x08 : 0));
            fCurrentState = s;
            return;
        }
        uint32_t const shrunk = fMemory.ShrinkUnits(first, static_cast<uint32_t>((old_top + 2) >> 1),
                                                    static_cast<uint32_t>((new_top + 2) >> 1));
        set_states(context, shrunk);
        int f = flags(context) & ~0x08;
        for (int i = 0; i <= new_top; ++i)
            if (sym(shrunk + static_cast<uint32_t>(i) * kStateSize) >= 0x40)
                f |= 0x08;
        set_flags(context, f);
    }
    // Half of the escape, rounded up, goes back into the total: 5 leaves 3.
    set_total(context, total(context) + static_cast<uint32_t>(escape - (escape >> 1)));
    set_flags(context, flags(context) | 0x04);
    fCurrentState = states(context);
}

void model::finish_symbol(uint32_t context) {
    // Below units_start a successor is 0 or a text position, not a context, so only update can
    // find the next one.
    if (fOrderDrop == 0 && successor(fCurrentState) >= fMemory.units_start) {
        fContext = fTopContext = successor(fCurrentState);
        return;
    }
    update(context);
    // The stamp is 0 after its wrap in update2 or after a restart in restore. Zero would match
    // untouched entries, so the table is cleared and the stamp moves on to 1.
    if (fMaskStamp == 0) {
        std::memset(fMasks, 0, sizeof fMasks);
        fMaskStamp = 1;
    }
}

// Turns the text position `up` into contexts. It walks the suffixes, listing the states that still
// point to `up`, until one has another successor, which becomes the base; it then builds a
// one-symbol context for each listed state. Returns the longest, or 0 when memory runs out. With
// `skip` the current state is left for the caller to link.
uint32_t model::create_successors(bool skip, uint32_t s1, uint32_t context) {
    uint32_t const up = successor(fCurrentState);
    int const symbol = sym(fCurrentState);
    uint32_t list[64];
    int listed = 0;
    uint32_t h = context;
    bool walk = true;
    if (!skip) {
        list[listed++] = fCurrentState;
        walk = suffix(h) != 0;
    }
    for (bool first = true; walk; first = false) {
        h = suffix(h);
        uint32_t s;
        // The caller has already found and raised this state, so it is not raised a second time.
        if (first && s1 != 0) {
            s = s1;
        } else if (!binary(h)) {
            s = find_state(h, symbol);
            if (freq(s) < kMaxFreq - 9) {
                set_freq(s, freq(s) + 1);
                set_total(h, total(h) + 1);
            }
        } else {
            s = one_state(h);
            if (binary(suffix(h)) && freq(s) < 24)
                set_freq(s, freq(s) + 1);
        }
        if (successor(s) != up) {
            h = successor(s);
            break;
        }
        list[listed++] = s;
        walk = suffix(h) != 0;
    }
    if (listed == 0)
        return h;

    // The byte at `up` followed the symbol last time and becomes the one symbol of the new
    // contexts.
    int const t = byte(up);
    int new_flags = (symbol >= 0x40 ? 0x10 : 0) | (t >= 0x40 ? 0x08 : 0);
    int new_freq;
    if (binary(h)) {
        new_freq = freq(one_state(h));
    } else {
        // Scales the frequency of t in the base. Frequency 21, total 40 and top index 3 give cf =
        // 20 and s0 = 17, so 1 + 51 / 17 = 4; frequency 9 gives cf = 8 and s0 = 29, so 2.
        uint32_t const ts = find_state(h, t);
        int const cf = freq(ts) - 1;
        int const s0 = static_cast<int>(total(h)) - top_index(h) - cf;
        new_freq = 1 + ((2 * cf <= s0) ? (5 * cf > s0) : ((cf + 2 * s0 - 3) / s0));
    }
    // Goes from the shortest context to the longest, since each needs the previous one as its
    // suffix.
    while (listed != 0) {
        uint32_t const c = fMemory.AllocContext();
        if (c == 0)
            return 0;
        set_top_index(c, 0);
        set_flags(c, new_flags);
        uint32_t const os = one_state(c);
        set_sym(os, t);
        set_freq(os, new_freq);
        set_successor(os, up + 1);
        set_suffix(c, h);
        set_successor(list[--listed], c);
        h = c;
    }
    return h;
}

// The state of `symbol` in context `c`, made more likely: by 2 in a context of several states (while below 115),
// where with `move_forward` it first passes a predecessor of no higher frequency, and by 1 in a binary one (while
// below 32).
uint32_t model::_raise(uint32_t c, int symbol, bool move_forward) {
    if (binary(c)) {
        uint32_t const s = one_state(c);
        if (freq(s) < 32)
            set_freq(s, freq(s) + 1);
        return s;
    }
    uint32_t s = find_state(c, symbol);
    if (move_forward && s != states(c) && freq(s) >= freq(s - kStateSize)) {
        swap_states(s, s - kStateSize);
        s -= kStateSize;
    }
    if (freq(s) < kMaxFreq - 9) {
        set_freq(s, freq(s) + 2);
        set_total(c, total(c) + 2);
    }
    return s;
}

// Handles a symbol whose state has no successor yet. States along the suffix chain without one are
// pointed at the current text position, each adding to fOrderDrop, until a state with a successor
// or the root is reached. Returns the context to continue in, or 0 when create_successors fails.
uint32_t model::reduce_order(uint32_t s1, uint32_t context) {
    uint32_t const up = fMemory.text;
    int const symbol = sym(fCurrentState);
    uint32_t list[64];
    int listed = 0;
    list[listed++] = fCurrentState;
    set_successor(fCurrentState, up);
    ++fOrderDrop;
    uint32_t const h0 = context;
    uint32_t h = context;
    uint32_t s = 0;
    if (s1 != 0) {
        h = suffix(h);
        s = s1;
    }
    for (;;) {
        if (s == 0) {
            if (suffix(h) == 0) {
                // A frozen model keeps no text, so the listed states link to an existing context.
                // Setting fOrderDrop to 1 makes the decrement in update reach 0.
                if (fRestoreMethod > 2) {
                    while (listed != 0)
                        set_successor(list[--listed], h);
                    fMemory.text = 1;
                    fOrderDrop = 1;
                }
                return h;
            }
            h = suffix(h);
            s = _raise(h, symbol, false);
        }
        if (successor(s) != 0)
            break;
        list[listed++] = s;
        set_successor(s, up);
        ++fOrderDrop;
        s = 0;
    }
    if (fRestoreMethod > 2) {
        uint32_t const to = successor(s);
        while (listed != 0)
            set_successor(list[--listed], to);
        fMemory.text = 1;
        fOrderDrop = 1;
        return to;
    }
    // The successor is still a text position. create_successors reads its symbol and position from
    // fCurrentState, which is therefore swapped for the call.
    if (successor(s) <= up) {
        uint32_t const saved = fCurrentState;
        fCurrentState = s;
        set_successor(s, create_successors(false, 0, h));
        fCurrentState = saved;
    }
    // Only the current state points at the byte just written, so it takes the context directly and
    // the byte is given back.
    if (fOrderDrop == 1 && h0 == fTopContext) {
        set_successor(fCurrentState, successor(s));
        --fMemory.text;
    }
    return successor(s);
}

// h is the context where the symbol was found. First the next context x is determined, then the
// symbol is added to each context from the top down to, but not including, h. A failed allocation
// goes to restore with the context reached, so that the additions above it can be undone.
void model::update(uint32_t h) {
    uint32_t const fs = fCurrentState;
    int const symbol = sym(fs);
    int const f = freq(fs);
    uint32_t x = successor(fs);
    uint32_t ps = 0;
    uint32_t const p_context = suffix(h);
    if (f <= 30 && p_context != 0) {
        ps = _raise(p_context, symbol, true);
    }
    // finish_symbol has already taken the case of a context, so x is a text position here.
    if (fOrderDrop == 0 && x != 0) {
        uint32_t const created = create_successors(true, ps, h);
        set_successor(fs, created);
        if (created == 0)
            return restore(fTopContext, h, x);
        fContext = fTopContext = created;
        return;
    }
    set_byte(fMemory.text, symbol);
    // New states get the position after the symbol as successor, unless a context replaces it
    // below.
    uint32_t y = ++fMemory.text;
    if (fMemory.text >= fMemory.units_start)
        return restore(fTopContext, h, x);
    if (x == 0) {
        x = reduce_order(ps, h);
        if (x == 0)
            return restore(fTopContext, h, 0);
    } else if (x < fMemory.units_start) {
        x = create_successors(false, ps, h);
        if (x == 0)
            return restore(fTopContext, h, 0);
    }
    // One order is regained. At 0 the new states can link straight to x and do not need the text
    // position.
    if (--fOrderDrop == 0) {
        y = x;
        if (h != fTopContext)
            --fMemory.text;
    } else if (fRestoreMethod > 2) {
        y = x;
        fMemory.text = 0;
        fOrderDrop = 0;
    }
    int const h_top = top_index(h);
    uint32_t const h_total = total(h);  // for a binary h, its state's symbol and frequency
    for (uint32_t q = fTopContext; q != h; q = suffix(q)) {
        int const n = top_index(q);
        if (n != 0) {
            // Two states share a unit, so an even number of states fills the array: 4 states use 2
            // units and need a third, while 3 leave room.
            if ((n & 1) != 0) {
                uint32_t const grown = fMemory.ExpandUnits(states(q), static_cast<uint32_t>(n + 1) >> 1);
                if (grown == 0)
                    return restore(q, h, x);
                set_states(q, grown);
            }
            if (3 * n + 1 < h_top)
                set_total(q, total(q) + 1);
        } else {
            uint32_t const array = fMemory.AllocUnits(1);
            if (array == 0)
                return restore(q, h, x);
            // The state must be copied out first, because set_states overwrites part of it.
            copy(array, one_state(q), kStateSize);
            set_states(q, array);
            int const qf = freq(array);
            set_freq(array, qf < 30 ? 2 * qf : 120);
            set_total(q, static_cast<uint32_t>(freq(array) + fEscapeSeed + (h_top > 2 ? 1 : 0)));
        }
        uint32_t const q_total = total(q);
        // The frequency follows the symbol's share in h. With f = 4, h_total 20, h_top 3 and
        // q_total 10, cf is 128 and sf 23: below 138, so it becomes 3 and the total grows by 4.
        // With f = 8, cf is 256 and sf 19, which gives 6.
        uint32_t const cf = 2u * static_cast<uint32_t>(f) * (q_total + 6);
        uint32_t const sf = (h_total - static_cast<uint32_t>(h_top) - static_cast<uint32_t>(f)) + q_total;
        uint32_t new_freq;
        if (cf < 6 * sf) {
            new_freq = 1 + (cf > sf) + (cf >= 4 * sf);
            set_total(q, q_total + 4);
        } else {
            new_freq = 4 + (cf > 9 * sf) + (cf > 12 * sf) + (cf > 15 * sf);
            set_total(q, q_total + new_freq);
        }
        int const top = top_index(q) + 1;
        uint32_t const s = states(q) + static_cast<uint32_t>(top) * kStateSize;
        set_sym(s, symbol);
        set_freq(s, static_cast<int>(new_freq));
        set_successor(s, y);
        set_top_index(q, top);
        if (symbol >= 0x40)
            set_flags(q, flags(q) | 0x08);
    }
    fContext = fTopContext = x;
}

// The caller lowers top_index first; old_units is the size before that. The escape is what the
// total exceeds the remaining frequencies by, so a removed state's share passes to it. Scale 1
// halves frequencies and escape, rounding up, and scale 0 keeps them.
void model::refresh(uint32_t c, uint32_t old_units, int scale) {
    int const n = top_index(c);
    uint32_t const array = fMemory.ShrinkUnits(states(c), old_units, static_cast<uint32_t>(n + 2) >> 1);
    set_states(c, array);
    int f = flags(c) & (0x10 + 0x04 * scale);
    int escape = static_cast<int>(total(c)) - freq(array);
    uint32_t sum = 0;
    for (int i = 0; i <= n; ++i) {
        uint32_t const s = array + static_cast<uint32_t>(i) * kStateSize;
        if (i != 0)
            escape -= freq(s);
        set_freq(s, (freq(s) + scale) >> scale);
        sum += static_cast<uint32_t>(freq(s));
        if (sym(s) >= 0x40)
            f |= 0x08;
    }
    set_flags(c, f);
    set_total(c, sum + static_cast<uint32_t>((escape + scale) >> scale));
}

// Contexts above `stop` already hold the new symbol; those from `stop` down to h do not and are
// only damped. Afterwards the restoration method decides how memory is regained.
void model::restore(uint32_t stop, uint32_t h, uint32_t successor_context) {
    fMemory.text = 0;
    // The contexts that already took the new symbol give it back.
    for (uint32_t q = fTopContext; q != stop; q = suffix(q)) {
        // update appended the symbol last, so lowering the top index removes exactly that state.
        int const n = top_index(q) - 1;
        set_top_index(q, n);
        if (n == 0) {
            uint32_t const array = states(q);
            int const symbol = sym(array);
            set_flags(q, (flags(q) & 0x10) + (symbol >= 0x40 ? 0x08 : 0));
            copy(one_state(q), array, kStateSize);
            fMemory.SpecialFreeUnit(array);
            set_freq(one_state(q), (freq(one_state(q)) + 11) >> 3);
        } else {
            refresh(q, static_cast<uint32_t>(n + 3) >> 1, 0);
        }
    }
    for (uint32_t q = stop; q != h; q = suffix(q)) {
        if (binary(q)) {
            uint32_t const s = one_state(q);
            set_freq(s, freq(s) - (freq(s) >> 1));
        } else {
            // Raises the escape share; past the limit, 140 for four symbols, the counts are
            // halved.
            set_total(q, total(q) + 4);
            if (total(q) > 128u + 4u * static_cast<uint32_t>(top_index(q)))
                refresh(q, static_cast<uint32_t>(top_index(q) + 2) >> 1, 1);
        }
    }
    if (fRestoreMethod > 2) {
        fTopContext = successor_context;
        if ((fMemory.free_count(1) & 1) == 0)
            ++fMemory.glue_count;
    } else if (fRestoreMethod == 2) {
        while (suffix(fTopContext) != 0)
            fTopContext = suffix(fTopContext);
        // Method 2 freezes once: 3 marks the frozen model, which takes the first branch from then
        // on.
        remove_binary_contexts(fTopContext, 0);
        fRestoreMethod = 3;
        fMemory.glue_count = 0;
        fOrderDrop = fMaxOrder;
    } else if (fRestoreMethod == 0 || fMemory.GetUsedMemory() < (fMemory.size() >> 1)) {
        start(fMaxOrder, fRestoreMethod);
        fMaskStamp = 0;
    } else {
        while (suffix(fTopContext) != 0)
            fTopContext = suffix(fTopContext);
        // Trims at least once and repeats until no more than three quarters of the heap is in use.
        do {
            cut_off(fTopContext, 0);
            fMemory.ExpandTextArea();
        } while (fMemory.GetUsedMemory() > 3 * (fMemory.size() >> 2));
        fMemory.glue_count = 0;
        fOrderDrop = fMaxOrder;
    }
    fContext = fTopContext;
}

// Trims the tree above c, following successors up to the maximum order and clearing text
// positions. Returns c, or 0 if it was freed; the caller must store the result so that no state
// refers to a freed unit.
uint32_t model::cut_off(uint32_t c, int order) {
    if (binary(c)) {
        // A binary context stays only when it leads to a context, or did and lies at order 9 or below.
        uint32_t const s = one_state(c);
        uint32_t const next = successor(s);
        if (next >= fMemory.units_start) {
            set_successor(s, order < fMaxOrder ? cut_off(next, order + 1) : 0);
            if (successor(s) != 0 || order <= 9)
                return c;
        }
        fMemory.SpecialFreeUnit(c);
        return 0;
    }
    int const old_top = top_index(c);
    uint32_t const old_units = static_cast<uint32_t>(old_top + 2) >> 1;
    uint32_t const array = fMemory.MoveUnitsUp(states(c), old_units);
    set_states(c, array);
    int last = old_top;
    // Going backwards, a state without a context is swapped with the last kept one, which has
    // already been visited. The kept states end up in front, with `last` as their top index.
    for (int i = old_top; i >= 0; --i) {
        uint32_t const s = array + static_cast<uint32_t>(i) * kStateSize;
        if (successor(s) < fMemory.units_start) {
            set_successor(s, 0);
            swap_states(s, array + static_cast<uint32_t>(last--) * kStateSize);
        } else if (order < fMaxOrder) {
            set_successor(s, cut_off(successor(s), order + 1));
        } else {
            set_successor(s, 0);
        }
    }
    // The root keeps all its states, even those left without a successor.
    if (last != old_top && order != 0) {
        set_top_index(c, last < 0 ? 0 : last);
        if (last < 0) {
            fMemory.FreeUnits(array, old_units);
            fMemory.SpecialFreeUnit(c);
            return 0;
        }
        if (last == 0) {
            int const symbol = sym(array);
            set_flags(c, (flags(c) & 0x10) + (symbol >= 0x40 ? 0x08 : 0));
            copy(one_state(c), array, kStateSize);
            fMemory.FreeUnits(array, old_units);
            set_freq(one_state(c), (freq(one_state(c)) + 11) >> 3);
        } else {
            // Counts are halved as well when the total is high for the states left: above 48 when
            // `last` is 3.
            refresh(c, old_units, total(c) > 16u * static_cast<uint32_t>(last));
        }
    }
    return c;
}

// Visits successors before judging c, so a chain of binary contexts can vanish from its longest
// end. States keep a successor only if it is a context that survived, so no text positions remain.
// The caller stores the result, 0 for a freed context.
uint32_t model::remove_binary_contexts(uint32_t c, int order) {
    auto visit = [&](uint32_t s) {
        uint32_t const next = successor(s);
        if (next >= fMemory.units_start && order < fMaxOrder)
            set_successor(s, remove_binary_contexts(next, order + 1));
        else
            set_successor(s, 0);
    };
    if (binary(c)) {
        uint32_t const s = one_state(c);
        visit(s);
        uint32_t const below = suffix(c);
        if (successor(s) == 0 && (binary(below) || flags(below) == 0xFF)) {
            fMemory.FreeUnits(c, 1);
            return 0;
        }
        return c;
    }
    for (int i = top_index(c); i >= 0; --i)
        visit(states(c) + static_cast<uint32_t>(i) * kStateSize);
    return c;
}

}  // namespace ppmdi
