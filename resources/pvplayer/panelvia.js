// The web player of Panelvia stories.
//
// An exported page loads this file and then its own script, which holds the story as one JSON text and hands it to
// qk.Unserialize, VexoView and CreateVexoPlaybackControls. The player draws on a 2D canvas by the rules that the
// program renders by: the same interpolation of keys, the same layer transforms and camera, the same masks of
// panels, and the same transitions between pages. It needs no library and no network.
//
// Units: a layer's coordinates are those of the document, whose frame is 2 units high; frames are whole numbers;
// angles are radians.

'use strict';

(function () {
    // ------------------------------------------------------------------------------------------------------------
    // Arithmetic

    const kEpsilon = 1e-6;

    function RoundHalfAway(x) {
        return x > 0 ? Math.trunc(x + 0.5) : -Math.trunc(0.5 - x);
    }

    function Lerp(t, a, b) {
        return a + (b - a) * t;
    }

    function Slerp(t, a, b) {
        return Lerp(3 * t * t - 2 * t * t * t, a, b);
    }

    function Clamp(x, low, high) {
        return Math.min(Math.max(x, low), high);
    }

    function Bezier(t, p0, p1, p2, p3) {
        const s = 1 - t;
        return p0 * (s * s * s) + p1 * (3 * t * s * s) + p2 * (3 * t * t * s) + p3 * (t * t * t);
    }

    function Warn(text) {
        if (window.console && console.warn)
            console.warn('Panelvia player: ' + text);
    }

    // ------------------------------------------------------------------------------------------------------------
    // Curves of one segment between two keys, in the (frame, value) plane; a point is [frame, value].

    const kRoughThird = 0.333333;

    function HandleRise(outerSegment, chord, duration) {
        if (Math.abs(outerSegment[1]) < kEpsilon)
            return outerSegment[1] * (1 / 3);
        return chord[1] / chord[0] * (duration * kRoughThird);
    }

    function ValueBetweenKeys(x, from, fromHandle, toHandle, to) {
        if (to[0] === from[0])
            return from[1];
        return Bezier((x - from[0]) / (to[0] - from[0]), from[1], fromHandle, toHandle, to[1]);
    }

    function ClampBetween(value, a, b) {
        return Clamp(value, Math.min(a, b), Math.max(a, b));
    }

    function Minus(a, b) {
        return [a[0] - b[0], a[1] - b[1]];
    }

    // The cubic between p1 and p2 that never overshoots their values.
    function SplineInterp4(x, p0, p1, p2, p3) {
        const segment = Minus(p2, p1);
        const flat = Math.abs(segment[1]) < kEpsilon;
        const rise1 = HandleRise(flat ? segment : Minus(p1, p0), Minus(p2, p0), segment[0]);
        const rise2 = HandleRise(flat ? segment : Minus(p3, p2), Minus(p3, p1), segment[0]);
        return ValueBetweenKeys(x, p1, ClampBetween(p1[1] + rise1, p1[1], p2[1]),
                                ClampBetween(p2[1] - rise2, p1[1], p2[1]), p2);
    }

    // The Bezier curve p0..p3 where its frame coordinate is x, found by a search that halves its step.
    function SplineInterp(x, p0, p1, p2, p3) {
        let t = (x - p0[0]) / (p3[0] - p0[0]);
        if (!(t >= kEpsilon))
            return p0[1];
        if (t > 0.999999)
            return p3[1];
        const timeAt = (at) => Bezier(at, p0[0], p1[0], p2[0], p3[0]);
        let step = timeAt(t) > x ? -0.1 : 0.1;
        let previous = t;
        for (;;) {
            while (step > 0 ? t < 1.000001 && !(timeAt(t) > x) : t > -kEpsilon && !(timeAt(t) < x)) {
                previous = t;
                t += step;
            }
            step /= -2;
            if (Math.abs(step) < 0.001)
                return Bezier((t + previous) / 2, p0[1], p1[1], p2[1], p3[1]);
            t += step;
        }
    }

    function BouncePercent(x, bounces, ratio) {
        bounces = bounces < 1 ? 3 : Math.min(bounces, 10000);
        if (ratio < kEpsilon)
            ratio = 0.5;
        const arcLength = Math.sqrt(1 / bounces);
        const fallLength = arcLength / 2;
        let alongArc = x / fallLength * 0.5 + 0.5;
        let height = 1;
        if (x > fallLength) {
            alongArc = (x - fallLength) / (1 - fallLength);
            height = ratio;
            for (let bounce = 1; bounce < bounces; ++bounce) {
                if (alongArc <= arcLength) {
                    alongArc /= arcLength;
                    break;
                }
                alongArc = (alongArc - arcLength) / (1 - arcLength);
                height *= ratio;
            }
        }
        const fromTop = 2 * alongArc - 1;
        return 1 - height * (1 - fromTop * fromTop);
    }

    function ElasticBase(damping) {
        const strength = damping < kEpsilon ? 3 : 3 * damping;
        if (strength > 1.0001)
            return Math.max(2 - strength / 10, 1);
        return strength < 0.9999 ? 3 - strength : 2;
    }

    function ElasticPercent(x, swings, damping) {
        const reversed = swings > 10000;
        if (reversed) {
            swings -= 10000;
            x = 1 - x;
        }
        if (swings <= 0)
            swings = 4;
        const swing = Math.sin((swings + 0.5) * Math.PI * x + 4.712389);
        const percent = 1 + Math.pow(ElasticBase(damping), -10 * x) * swing;
        return reversed ? 1 - percent : percent;
    }

    // Value noise on a lattice of 32 cells a side, filled as the program fills it.
    const Noise = (function () {
        let cells = null;

        function Fill() {
            const kMax = 0x7FFFFFFF;
            const state = new Uint32Array(31);
            let word = 666;
            for (let i = 0; i < 31; ++i) {
                state[i] = word;
                word = Number((BigInt(word) * 16807n) % BigInt(kMax));
            }
            let front = 3;
            let rear = 0;
            const next = () => {
                state[front] = (state[front] + state[rear]) >>> 0;
                const sum = state[front];
                front = front + 1 === 31 ? 0 : front + 1;
                rear = rear + 1 === 31 ? 0 : rear + 1;
                return sum >>> 1;
            };
            for (let i = 0; i < 310; ++i)
                next();
            cells = new Float32Array(32 * 32 * 32);
            for (let i = 0; i < cells.length; ++i)
                cells[i] = Math.fround(Math.fround(next() * Math.pow(2, -31)) * 2 - 1);
        }

        function Span(coordinate) {
            if (!(Math.abs(coordinate) < 1e9))
                coordinate = 0;
            const index = Math.trunc(coordinate) - (coordinate < 0 ? 1 : 0);
            return {first: index & 31, second: (index + 1) & 31, fraction: coordinate - index};
        }

        return function (p, amplitude, frequency) {
            if (amplitude < kEpsilon)
                return 0;
            if (!cells)
                Fill();
            const x = Span(p[0] * frequency + 0.001209);
            const y = Span(p[1] * frequency + 0.001306);
            const z = Span(p[2] * frequency + 0.001413);
            const at = (i, j, k) => cells[(i * 32 + j) * 32 + k];
            const alongX = (j, k) => Lerp(x.fraction, at(x.first, j, k), at(x.second, j, k));
            const alongY = (k) => Lerp(y.fraction, alongX(y.first, k), alongX(y.second, k));
            return Lerp(z.fraction, alongY(z.first), alongY(z.second)) * amplitude;
        };
    })();

    // ------------------------------------------------------------------------------------------------------------
    // Channels: keys at frames, each with a value and the interpolation of the segment that it starts.

    const INTERP_LINEAR = 0, INTERP_SMOOTH = 1, INTERP_EASE = 2, INTERP_STEP = 3, INTERP_NOISY = 4,
          INTERP_CYCLE = 5, INTERP_EASE_IN = 7, INTERP_EASE_OUT = 8, INTERP_BEZIER = 9, INTERP_BOUNCE = 10,
          INTERP_ELASTIC = 11;

    // How each kind of value splits into numbers. Texts and switches are not blended.
    const kValueKinds = {
        AnimVal: {blend: true, split: (v) => [v], join: (c) => c[0], zero: 0, seeds: null},
        AnimVec2: {blend: true, split: (v) => [v.x, v.y], join: (c) => ({x: c[0], y: c[1]}), zero: {x: 0, y: 0},
                   seeds: [6.3456, -3.2345]},
        AnimVec3: {blend: true, split: (v) => [v.x, v.y, v.z], join: (c) => ({x: c[0], y: c[1], z: c[2]}),
                   zero: {x: 0, y: 0, z: 0}, seeds: [0, 6.3456, -3.2345]},
        AnimBool: {blend: false, zero: false},
        AnimString: {blend: false, zero: ''},
    };

    function Channel(type, data) {
        this.kind = kValueKinds[type];
        this.type = type;
        const when = Array.isArray(data.when) ? data.when : [];
        const val = Array.isArray(data.val) ? data.val : [];
        const interp = Array.isArray(data.interp) ? data.interp : [];
        const count = Math.min(when.length, val.length);
        // A channel keyed for the player at each change has the number of keys that it was made from, which noise
        // after the last key draws its seed from.
        this.seedKeys = Number.isInteger(data.seedKeys) && data.seedKeys > 0 ? data.seedKeys : 0;
        this.when = [];
        this.val = [];
        this.interp = [];
        for (let i = 0; i < count; ++i) {
            const record = interp[i] || {};
            this.when.push(Math.trunc(Number(when[i]) || 0));
            this.val.push(this.CheckedValue(val[i]));
            this.interp.push({mode: Math.trunc(Number(record.mode)) || 0, hold: Math.trunc(Number(record.hold)) || 0,
                              val1: Number(record.val1) || 0, val2: Number(record.val2) || 0});
        }
    }

    Channel.prototype.CheckedValue = function (value) {
        const kind = this.kind;
        if (this.type === 'AnimBool')
            return value === true;
        if (this.type === 'AnimString')
            return typeof value === 'string' ? value : '';
        if (this.type === 'AnimVal')
            return Number(value) || 0;
        const parts = kind.split(value && typeof value === 'object' ? value : kind.zero);
        return kind.join(parts.map((c) => Number(c) || 0));
    };

    Channel.prototype.Count = function () {
        return this.when.length;
    };

    // The last key at or before the frame, or the first key.
    Channel.prototype.Closest = function (frame) {
        let low = 0;
        let high = this.when.length - 1;
        while (low < high) {
            const middle = (low + high + 1) >> 1;
            if (this.when[middle] <= frame)
                low = middle;
            else
                high = middle - 1;
        }
        return low;
    };

    Channel.prototype.Value = function (frame) {
        const last = this.when.length - 1;
        if (last < 0)
            return this.kind.zero;
        // A cycle always leads to an earlier frame, so the loop ends.
        while (frame > this.when[0]) {
            const id = this.Closest(frame);
            const interp = this.interp[id];
            if (frame === this.when[id])
                return this.val[id];
            if (id === last && frame - this.when[id] <= interp.hold)
                return this.val[id];
            if (interp.mode !== INTERP_CYCLE) {
                if (!this.kind.blend)
                    return this.val[id];
                if (id === last)
                    return interp.mode === INTERP_NOISY ? this.WithNoise(this.val[last], frame, interp) : this.val[id];
                return this.BlendedValue(frame, id);
            }
            frame = this.FrameInCycle(frame, id);
        }
        return this.val[0];
    };

    Channel.prototype.FrameInCycle = function (frame, id) {
        const keyFrame = this.when[id];
        const interp = this.interp[id];
        return CycledFrame(frame, keyFrame, CycleStart(keyFrame, interp), interp.hold);
    };

    function CycleStart(keyFrame, interp) {
        return interp.val2 > -kEpsilon ? RoundHalfAway(interp.val2) : keyFrame - RoundHalfAway(interp.val1);
    }

    function CycledFrame(frame, keyFrame, start, hold) {
        const holdEnd = keyFrame + Math.max(hold, 0);
        if (keyFrame <= start || frame <= holdEnd)
            return keyFrame;
        const period = keyFrame - start + 1;
        return start + (frame - holdEnd - 1) % period;
    }

    Channel.prototype.BlendedValue = function (frame, id) {
        const interp = this.interp[id];
        const start = this.when[id] + Math.max(interp.hold, 0);
        if (frame <= start)
            return this.val[id];
        const fraction = (frame - start) / (this.when[id + 1] - start);
        const value = this.ValueOnCurves(frame, fraction, id);
        return interp.mode === INTERP_NOISY ? this.WithNoise(value, frame, interp) : value;
    };

    function UsesNeighbourKeys(mode) {
        return mode === INTERP_SMOOTH || mode === INTERP_NOISY || mode === INTERP_EASE_IN || mode === INTERP_EASE_OUT;
    }

    Channel.prototype.ValueOnCurves = function (frame, fraction, id) {
        const interp = this.interp[id];
        const last = this.when.length - 1;
        const from = [this.when[id] + interp.hold, this.val[id]];
        const to = [this.when[id + 1], this.val[id + 1]];
        let before = from;
        let after = to;
        if (UsesNeighbourKeys(interp.mode)) {
            // The hold of the key shifts its predecessor too; the first and last keys stand in for missing ones.
            before = id > 0 ? [this.when[id - 1] + interp.hold, this.val[id - 1]] : [interp.hold, this.val[0]];
            const next = id + 1;
            after = next < last ? [this.when[next + 1], this.val[next + 1]]
                                : [2 * this.when[next] - this.when[next - 1], this.val[next]];
        }
        const kind = this.kind;
        const parts = kind.split(from[1]);
        const split = (point) => kind.split(point[1]);
        const b = split(before), f = split(from), t = split(to), a = split(after);
        for (let c = 0; c < parts.length; ++c) {
            parts[c] = SegmentValue([before[0], b[c]], [from[0], f[c]], [to[0], t[c]], [after[0], a[c]], frame,
                                    fraction, interp);
        }
        return kind.join(parts);
    };

    function SegmentValue(before, from, to, after, frame, fraction, interp) {
        const along = (percent) => Lerp(percent, from[1], to[1]);
        const smooth = () => SplineInterp4(frame, before, from, to, after);
        const easedFraction = Slerp(fraction, 0, 1);
        const eased = Slerp(easedFraction, from[1], to[1]);
        switch (interp.mode) {
            case INTERP_SMOOTH:
            case INTERP_NOISY: return smooth();
            case INTERP_EASE: return eased;
            case INTERP_STEP: return from[1];
            case INTERP_EASE_IN: return Lerp(easedFraction, eased, smooth());
            case INTERP_EASE_OUT: return Lerp(easedFraction, smooth(), eased);
            case INTERP_BEZIER: {
                // The export carries no handles, so they have their resting length and lie flat.
                const span = to[0] - from[0];
                const leaving = [from[0] + 0.25 * span, from[1]];
                const arriving = [to[0] - 0.25 * span, to[1]];
                return SplineInterp(frame, from, leaving, arriving, to);
            }
            case INTERP_BOUNCE: return along(BouncePercent(fraction, RoundHalfAway(interp.val1), interp.val2));
            case INTERP_ELASTIC: return along(ElasticPercent(fraction, RoundHalfAway(interp.val1), interp.val2));
            default: return along(fraction);
        }
    }

    // A number draws its seed from its keys, so that unlike channels shake differently.
    Channel.prototype.WithNoise = function (value, frame, interp) {
        const kind = this.kind;
        const parts = kind.split(value);
        for (let c = 0; c < parts.length; ++c) {
            let seed;
            if (kind.seeds) {
                seed = kind.seeds[c];
            } else {
                seed = 5 * this.val[this.val.length - 1] + ((this.seedKeys || this.val.length) % 65536);
                if (Math.abs(parts[c]) > kEpsilon)
                    seed /= parts[c];
            }
            parts[c] += Noise([frame, parts[c], seed], interp.val1, interp.val2);
        }
        return kind.join(parts);
    };

    // A channel that the export left out because it holds its resting value.
    function Steady(type, value) {
        const channel = new Channel(type, {});
        channel.when = [0];
        channel.val = [value];
        channel.interp = [{mode: INTERP_SMOOTH, hold: 0, val1: 0.1, val2: 0.5}];
        return channel;
    }

    // ------------------------------------------------------------------------------------------------------------
    // 4 by 4 matrices of row vectors: a point p becomes p M. Each builder adds a step that applies before the matrix.

    const X_AXIS = 0, Y_AXIS = 1, Z_AXIS = 2;

    function Matrix(source) {
        this.m = source ? Float64Array.from(source.m)
                        : new Float64Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
    }

    // This becomes `first` followed by this.
    Matrix.prototype.Multiply = function (first) {
        const a = first.m, b = this.m;
        const product = new Float64Array(16);
        for (let row = 0; row < 4; ++row) {
            for (let column = 0; column < 4; ++column) {
                product[row * 4 + column] = a[row * 4] * b[column] + a[row * 4 + 1] * b[4 + column] +
                                            a[row * 4 + 2] * b[8 + column] + a[row * 4 + 3] * b[12 + column];
            }
        }
        this.m = product;
        return this;
    };

    Matrix.prototype.Step = function (fill) {
        const step = new Matrix();
        fill(step.m);
        return this.Multiply(step);
    };

    Matrix.prototype.Translate = function (x, y, z) {
        return this.Step((m) => { m[12] = x; m[13] = y; m[14] = z; });
    };

    Matrix.prototype.Scale = function (x, y, z) {
        return this.Step((m) => { m[0] = x; m[5] = y; m[10] = z; });
    };

    Matrix.prototype.Rotate = function (axis, angle) {
        const from = (axis + 1) % 3, toward = (axis + 2) % 3;
        const c = Math.cos(angle), s = Math.sin(angle);
        return this.Step((m) => {
            m[from * 5] = c;
            m[from * 4 + toward] = s;
            m[toward * 4 + from] = -s;
            m[toward * 5] = c;
        });
    };

    Matrix.prototype.Shear = function (axis, a, b) {
        return this.Step((m) => {
            m[axis * 4 + (axis === X_AXIS ? Y_AXIS : X_AXIS)] = a;
            m[axis * 4 + (axis === Z_AXIS ? Y_AXIS : Z_AXIS)] = b;
        });
    };

    Matrix.prototype.Perspective = function (fov, nearZ, farZ, aspect) {
        const tangent = Math.tan(fov / 2);
        return this.Step((m) => {
            m[0] = 1 / (aspect * tangent);
            m[5] = 1 / tangent;
            m[10] = (nearZ + farZ) / (farZ - nearZ);
            m[14] = 2 * farZ * nearZ / (farZ - nearZ);
            m[11] = -1;
            m[15] = 0;
        });
    };

    // x, y, z, w of the point (x, y, z, 1).
    Matrix.prototype.Apply = function (x, y, z) {
        const m = this.m;
        return [x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
                x * m[2] + y * m[6] + z * m[10] + m[14], x * m[3] + y * m[7] + z * m[11] + m[15]];
    };

    // Vectors of three numbers, as arrays; the fourth number that Apply gives is left alone.
    function Minus3(a, b) {
        return [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
    }

    function Scaled3(a, factor) {
        return [a[0] * factor, a[1] * factor, a[2] * factor];
    }

    function Dot3(a, b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    }

    function Normalized(a) {
        const length = Math.hypot(a[0], a[1], a[2]);
        return length < kEpsilon ? [0, 0, 1] : Scaled3(a, 1 / length);
    }

    // Where a point of the plane z = 0 falls after the division by w, as the program's 2D transform has it.
    Matrix.prototype.Project = function (x, y) {
        const p = this.Apply(x, y, 0);
        const factor = p[3] < kEpsilon ? 1000000 : 1 / p[3];
        return [Clamp(p[0] * factor, -1e30, 1e30), Clamp(p[1] * factor, -1e30, 1e30)];
    };

    // ------------------------------------------------------------------------------------------------------------
    // The camera

    const kDefaultFieldOfView = 1.0471976;
    const kDefaultTilt = 0.5;
    const kGreatestLean = 0.34906587;  // 20 degrees
    const kFullLeanDistance = 4;       // The length of a move that leans the camera all the way.

    function FieldOfViewForZoom(zoom) {
        return Clamp(kDefaultFieldOfView / zoom, 0.004363323, 2.792527);
    }

    function FrameOfCameraCycle(channel, frame) {
        const key = channel.Closest(frame);
        const interp = channel.interp[key];
        if (!interp || interp.mode !== INTERP_CYCLE)
            return frame;
        const keyFrame = channel.when[key];
        const target = RoundHalfAway(interp.val2 < 0 ? keyFrame - interp.val1 : interp.val2);
        return CycledFrame(frame, keyFrame, target, interp.hold);
    }

    // The moves that the camera leans into at a frame. While a story's pages lie end to end, the timeline's keys of a
    // page keyed past its end are lost among those that hold its curve, and the export gives the page's own moves: the
    // camera then leans into those, at the page's own frame, with the holds that the timeline's keys share.
    function MovesToLeanInto(doc, frame) {
        const page = doc.PageAt(frame);
        const layer = page.layer;
        if (layer instanceof GroupLayer && layer.leanTrack && layer.leanRoll && page.start > 0)
            return {track: layer.leanTrack, roll: layer.leanRoll, frame: frame - page.start, start: page.start};
        return {track: doc.cameraTrack, roll: doc.cameraRoll, frame: frame, start: 0};
    }

    function HoldOf(doc, moves, key) {
        let interp = moves.track.interp[key];
        if (moves.start > 0) {
            const laidOut = doc.cameraTrack.when.indexOf(moves.start + moves.track.when[key]);
            if (laidOut >= 0)
                interp = doc.cameraTrack.interp[laidOut];
        }
        return Math.max(interp.hold, 0);
    }

    // The camera leans into a move and widens its view, most of all half-way between two keys.
    function LeanIntoMove(doc, frame, camera) {
        const moves = MovesToLeanInto(doc, frame);
        const track = moves.track;
        const shown = FrameOfCameraCycle(track, moves.frame);
        const key = track.Closest(shown);
        if (key + 1 >= track.Count())
            return;
        const start = track.when[key] + HoldOf(doc, moves, key);
        const end = track.when[key + 1];
        if (doc.cameraTilt <= kEpsilon || shown <= start || shown >= end)
            return;
        const to = track.Value(end), from = track.Value(start);
        let moveX = (to.x - from.x) / kFullLeanDistance;
        let moveY = (to.y - from.y) / kFullLeanDistance;
        const moveZ = (to.z - from.z) / kFullLeanDistance;
        const roll = moves.roll.Value(shown);
        const turnedX = moveX * Math.cos(roll) - moveY * Math.sin(roll);
        moveY = moveX * Math.sin(roll) + moveY * Math.cos(roll);
        moveX = turnedX;
        const progress = (shown - start) / (end - start);
        const strength = doc.cameraTilt * (progress < 0.5 ? 2 * progress : 2 - 2 * progress);
        camera.panTilt.y -= Clamp(moveX, -1, 1) * strength * kGreatestLean;
        camera.panTilt.x += Clamp(moveY, -1, 1) * strength * kGreatestLean;
        camera.zoom *= 1 - 0.5 * strength * Math.min(Math.hypot(moveX, moveY, moveZ), 1);
    }

    // The camera at a frame, as a function from the depth of a top-level layer to the matrix that films it.
    function CameraMatrix(doc, frame) {
        const eye = doc.cameraTrack.Value(frame);
        const roll = doc.cameraRoll.Value(frame);
        const zoom = doc.cameraZoom.Value(frame);
        if (doc.flat)
            return (depth) => FlatCamera(eye, roll, zoom, depth);
        const panTilt = doc.cameraPanTilt.Value(frame);
        const camera = {panTilt: {x: panTilt.x, y: panTilt.y}, roll: roll, zoom: zoom};
        LeanIntoMove(doc, frame, camera);
        const matrix = new Matrix().Perspective(FieldOfViewForZoom(camera.zoom), 0.1, 10000, 1)
            .Rotate(Z_AXIS, camera.roll)
            .Rotate(X_AXIS, -camera.panTilt.x)
            .Rotate(Y_AXIS, -camera.panTilt.y)
            .Translate(-eye.x, -eye.y, -eye.z);
        return () => new Matrix(matrix);
    }

    // A story with 3D off is filmed without perspective, lean, pan or tilt: a layer at depth z (1 is the eye) moves
    // by the camera's move and zooms by its zoom, both over its distance 1 - z from the eye.
    function FlatCamera(eye, roll, zoom, depth) {
        const distance = 1 - depth;
        const scale = (zoom - 1) / distance + 1;
        return new Matrix().Scale(scale, scale, 1)
            .Rotate(Z_AXIS, roll)
            .Translate(-eye.x / distance, -eye.y / distance, 0);
    }

    // A turn about x or y as a story with 3D off shows it: the layer stays in its plane, seen in perspective, with its
    // origin kept in place.
    function AddFlatTurn(matrix, axis, angle) {
        if (Math.abs(angle) <= 0.001)
            return;
        const fieldOfView = Math.min(Math.abs(angle), 1.5690511);  // 89.9 degrees
        const quarter = angle < 0 ? -Math.PI / 2 : Math.PI / 2;
        const distance = 1 / Math.tan(fieldOfView / 2);
        const turn = new Matrix().Scale(2, 2, 1)
            .Rotate(axis, -quarter)
            .Perspective(fieldOfView, distance - 1, distance + 1, 1)
            .Translate(0, 0, -distance)
            .Rotate(axis, quarter)
            .Scale(0.5, 0.5, 1);
        const origin = turn.Apply(0, 0, 0);
        matrix.Translate(-origin[0] / origin[3], -origin[1] / origin[3], 0).Multiply(turn);
    }

    // ------------------------------------------------------------------------------------------------------------
    // Layers

    const kDelayedTimingOffset = -5000000;
    const kCopyHeadroom = 1.25;  // for the perspective and leaning of the camera
    const kMaskingModes = ['MASKED', 'NOTMASKED', 'ADD_MASK', 'SUB_MASK', 'ADD_MASK_INVIS', 'SUB_MASK_INVIS',
                           'CLEAR_ADD_MASK', 'CLEAR_ADD_MASK_INVIS'];
    const MM_MASKED = 0, MM_NOTMASKED = 1, MM_ADD_MASK = 2, MM_SUB_MASK = 3, MM_ADD_MASK_INVIS = 4, MM_SUB_MASK_INVIS = 5,
          MM_CLEAR_ADD_MASK = 6, MM_CLEAR_ADD_MASK_INVIS = 7;
    // The mode that makes the same mask as each mode that makes one, unseen.
    const kUnseenMode = {[MM_ADD_MASK]: MM_ADD_MASK_INVIS, [MM_SUB_MASK]: MM_SUB_MASK_INVIS,
                         [MM_CLEAR_ADD_MASK]: MM_CLEAR_ADD_MASK_INVIS};
    const kBlendOperations = {NORMAL: 'source-over', MULTIPLY: 'multiply', SCREEN: 'screen', OVERLAY: 'overlay',
                              ADD: 'lighter', DIFFERENCE: 'difference', HUE: 'hue', SATURATION: 'saturation',
                              COLOR: 'color', LUMINOSITY: 'luminosity'};
    const GROUP_MASK_NONE = 0, GROUP_MASK_SHOW_ALL = 1;
    const kNoBone = -1;
    const kSmoothlyBound = -2;  // bound to every bone, by their distances

    function Vector2(value) {
        return value && typeof value === 'object' ? {x: Number(value.x) || 0, y: Number(value.y) || 0} : {x: 0, y: 0};
    }

    function ChannelOr(value, type, resting) {
        return value instanceof Channel && value.type === type ? value : Steady(type, resting);
    }

    // What every layer has: transform channels, name, origin, flags, masking, timing and click action.
    function Layer(data) {
        this.type = data._qkType_;
        this.name = typeof data.name === 'string' ? data.name : '';
        this.translation = ChannelOr(data.translation, 'AnimVec3', {x: 0, y: 0, z: 0});
        this.scale = ChannelOr(data.scale, 'AnimVec3', {x: 1, y: 1, z: 1});
        this.rotationX = ChannelOr(data.rotationX, 'AnimVal', 0);
        this.rotationY = ChannelOr(data.rotationY, 'AnimVal', 0);
        this.rotationZ = ChannelOr(data.rotationZ, 'AnimVal', 0);
        this.flipH = ChannelOr(data.flipH, 'AnimBool', false);
        this.flipV = ChannelOr(data.flipV, 'AnimBool', false);
        this.shear = ChannelOr(data.shear, 'AnimVec3', {x: 0, y: 0, z: 0});
        this.visibility = ChannelOr(data.visibility, 'AnimBool', true);
        this.blur = ChannelOr(data.blur, 'AnimVal', 0);
        this.alpha = ChannelOr(data.alpha, 'AnimVal', 1);
        this.origin = Vector2(data.origin);
        this.parentBone = Number.isInteger(data.parentBone) ? data.parentBone : kNoBone;
        this.visible = data.visible !== false;
        this.rotateToFollow = data.rotateToFollow === true;
        this.faceCamera = data.faceCamera === true;
        this.scaleCompensation = data.scaleCompensation !== false;
        this.immuneToCamera = data.isImmuneToCamera === true;
        const masking = kMaskingModes.indexOf(data.maskingMode);
        this.maskingMode = masking < 0 ? MM_MASKED : masking;
        this.blendOperation = kBlendOperations[data.blendingMode] || 'source-over';
        this.delayed = data.timingOffset === kDelayedTimingOffset;
        this.timingOffset = Number.isInteger(data.timingOffset) ? data.timingOffset : 0;
        this.clickAction = typeof data.htmlClickAction === 'string' ? data.htmlClickAction.trim() : '';
        this.clickInNewWindow = data.htmlClickActionNewWindow === true;
        this.parent = null;
        this.layers = [];
    }

    Layer.prototype.TotalTimingOffset = function () {
        let total = 0;
        for (let layer = this; layer; layer = layer.parent)
            total += layer.timingOffset;
        return total;
    };

    Layer.prototype.LayerFrame = function (docFrame) {
        return docFrame + this.TotalTimingOffset();
    };

    Layer.prototype.IsShown = function (docFrame) {
        return this.visible && this.visibility.Value(this.LayerFrame(docFrame));
    };

    Layer.prototype.BoneLayer = function () {
        return this.parent && this.parent.skeleton ? this.parent : null;
    };

    // The layer's own transform at a frame, with the camera for a top-level layer.
    Layer.prototype.OwnTransform = function (doc, docFrame, withoutCamera) {
        const frame = this.LayerFrame(docFrame);
        let translation = this.translation.Value(frame);
        const scale = this.scale.Value(frame);
        const shear = this.shear.Value(frame);
        let turnZ = this.rotationZ.Value(frame);
        if (this.rotateToFollow) {
            const ahead = this.translation.Value(frame + 1);
            turnZ += Math.atan2(-(ahead.x - translation.x), ahead.y - translation.y);
        }

        // The camera films a top-level layer by its depth, which a story with 3D off then flattens.
        const depth = translation.z;
        if (doc.flat)
            translation = {x: translation.x, y: translation.y, z: 0};
        const matrix = new Matrix();
        this.AddBones(matrix, docFrame, translation);
        matrix.Translate(translation.x, translation.y, translation.z);
        let turnY = this.rotationY.Value(frame);
        if (this.faceCamera)
            turnY += this.TurnToFaceCamera(doc, docFrame, matrix, translation);
        const turnX = this.rotationX.Value(frame);
        const o = this.origin;
        matrix.Translate(o.x, o.y, 0);
        if (!doc.flat) {
            matrix.Rotate(Y_AXIS, turnY);
            matrix.Rotate(X_AXIS, turnX);
        }
        matrix.Rotate(Z_AXIS, turnZ);
        matrix.Scale(scale.x, scale.y, doc.flat ? 1 : scale.z);
        if (shear.x !== 0 || shear.y !== 0 || shear.z !== 0) {
            matrix.Shear(Y_AXIS, shear.x, shear.z);
            matrix.Shear(X_AXIS, shear.y, 0);
        }
        if (doc.flat) {
            AddFlatTurn(matrix, Y_AXIS, turnY);
            AddFlatTurn(matrix, X_AXIS, turnX);
        }
        matrix.Scale(this.flipH.Value(frame) ? -1 : 1, this.flipV.Value(frame) ? -1 : 1, 1);
        matrix.Translate(-o.x, -o.y, 0);
        if (!this.parent && !this.immuneToCamera && !withoutCamera)
            return doc.camera(depth).Multiply(matrix);
        return matrix;
    };

    // How far a layer that faces the camera turns about its y axis so that its face looks at the camera's eye. The
    // export leaves the program's default way of facing, which turns about y alone. `placement` holds the layer's
    // bone and translation.
    Layer.prototype.TurnToFaceCamera = function (doc, docFrame, placement, translation) {
        const eye = doc.cameraTrack.Value(docFrame);
        if (!this.parent) {
            const x = this.origin.x + translation.x, z = translation.z;
            return Math.atan2(eye.x - x, eye.z - z);
        }
        const frame = new Matrix(this.parent.FullTransform(doc, docFrame, true)).Multiply(placement);
        const origin = frame.Apply(0, 0, 0);
        const direction = (x, y, z) => Normalized(Minus3(frame.Apply(x, y, z), origin));
        const axisX = direction(1, 0, 0), axisY = direction(0, 1, 0), axisZ = direction(0, 0, 1);
        const toEye = Normalized(Minus3([eye.x, eye.y, eye.z], origin));
        // The part of the way to the eye that is square to the y axis, and its angle from the z axis.
        const square = Normalized(Minus3(toEye, Scaled3(axisY, Dot3(toEye, axisY))));
        const angle = Math.acos(Clamp(Dot3(square, axisZ), -1, 1));
        return Dot3(square, axisX) > 0 ? angle : -angle;
    };

    // A layer bound to a bone follows the bone's matrix, and one bound smoothly the turn and move that the bones give
    // its origin, from the second frame on.
    Layer.prototype.AddBones = function (matrix, docFrame, translation) {
        const boneLayer = this.BoneLayer();
        if (!boneLayer || docFrame <= 0)
            return;
        if (this.parentBone === kSmoothlyBound) {
            const at = [this.origin.x + translation.x, this.origin.y + translation.y];
            matrix.Multiply(boneLayer.skeleton.SmoothMatrix(boneLayer.LayerFrame(docFrame), at));
            return;
        }
        if (this.parentBone < 0)
            return;
        const bone = boneLayer.skeleton.Matrices(boneLayer.LayerFrame(docFrame))[this.parentBone];
        if (bone)
            matrix.Multiply(bone);
    };

    // From the layer's coordinates to clip space. A layer immune to the camera takes its parents without it.
    Layer.prototype.FullTransform = function (doc, docFrame, withoutCamera) {
        const unfilmed = withoutCamera || this.immuneToCamera;
        const matrix = this.OwnTransform(doc, docFrame, unfilmed);
        return this.parent ? this.parent.FullTransform(doc, docFrame, unfilmed).Multiply(matrix) : matrix;
    };

    Layer.prototype.Opacity = function (docFrame) {
        return Clamp(this.alpha.Value(this.LayerFrame(docFrame)), 0, 1);
    };

    // A picture: an image, or vector art and text that the export turned into one. It is centred on the origin.
    function ImageLayer(data) {
        Layer.call(this, data);
        this.width = Number(data.width) || 0;
        this.height = Number(data.height) || 0;
        this.src = typeof data.imgSrc === 'string' ? data.imgSrc : '';
        this.pixelWidth = Number(data.pixelWidth) || 0;
        this.unwrapped = data.unwrapped === true;
        // Smaller copies of a large picture, smallest last.
        this.copies = (Array.isArray(data.scaledImages) ? data.scaledImages : [])
            .filter((copy) => copy && typeof copy.name === 'string' && Number(copy.width) > 0)
            .map((copy) => ({src: copy.name, width: Number(copy.width)}))
            .sort((a, b) => b.width - a.width);
        this.image = null;  // given by the view that shows the document
        // Pictures of effects that change, each shown from its frame of the layer on, and the first before it. The
        // offset is that of each picture's centre from the main picture's.
        this.framePictures = (Array.isArray(data.framePictures) ? data.framePictures : [])
            .filter((picture) => picture && typeof picture.imgSrc === 'string' && Number.isFinite(picture.frame))
            .map((picture) => ({frame: picture.frame, src: picture.imgSrc, width: Number(picture.width) || 0,
                                height: Number(picture.height) || 0, offset: Vector2(picture.offset), image: null}))
            .sort((a, b) => a.frame - b.frame);
        // Vector art that takes clicks, or makes its group's mask, covers only the fills of its shapes, from the main
        // picture's centre; without them, its whole picture.
        this.clickShapes = (Array.isArray(data.clickShapes) ? data.clickShapes : [])
            .map((edges) => FillOutline(OutlineEdges(edges, [])))
            .filter((shape) => shape.edges.length > 0);
    }

    ImageLayer.prototype = Object.create(Layer.prototype);

    // What the layer shows at a frame of the document: its picture, the picture's size and where its centre lies.
    ImageLayer.prototype.PictureAt = function (docFrame) {
        const pictures = this.framePictures;
        if (pictures.length === 0)
            return {image: this.image, width: this.width, height: this.height, x: 0, y: 0};
        const frame = this.LayerFrame(docFrame);
        let shown = pictures[0];
        for (const picture of pictures) {
            if (picture.frame <= frame)
                shown = picture;
        }
        return {image: shown.image, width: shown.width, height: shown.height, x: shown.offset.x, y: shown.offset.y};
    };

    // The smallest file of the picture that still has a pixel for every pixel it can cover on a canvas `height` high.
    ImageLayer.prototype.Source = function (doc, height) {
        let scale = 1;
        for (let layer = this; layer; layer = layer.parent)
            scale *= Math.max(...layer.scale.val.map((v) => Math.max(Math.abs(v.x), Math.abs(v.y))));
        const zoom = Math.max(...doc.cameraZoom.val.map(Math.abs), kEpsilon) / 2;  // at zoom 2 a unit is half the height
        const needed = kCopyHeadroom * this.width * scale * zoom * height / 2;
        let source = this.src;
        for (const copy of this.copies) {
            if (copy.width >= needed)
                source = copy.src;
        }
        return source;
    };

    // The outline of a comic panel, which masks the panel's content.
    function MeshLayer(data) {
        Layer.call(this, data);
        this.hasFill = data.hasFill === true;
        this.hasOutline = data.hasOutline === true;
        // Stories exported before the opacities were written have opaque panels.
        const opacity = (value) => (Number.isFinite(value) ? Clamp(value, 0, 1) : 1);
        this.fillColor = CssColor(data.fillColor, opacity(data.fillOpacity));
        this.lineColor = CssColor(data.lineColor, opacity(data.lineOpacity));
        this.lineWidth = Number(data.lineWidth) || 0;
        this.points = (Array.isArray(data.points) ? data.points : []).map(Vector2);
        const outline = FillOutline(OutlineEdges(data.edges, this.points));
        this.edges = outline.edges;
        this.along = outline.along;
    }

    // A fill's edges, and points along the edges of each of its contours, close enough for polygons of them to pass
    // for the outline.
    function FillOutline(edges) {
        const along = Contours(edges).map((contour) => contour.flatMap((edge) => {
            const steps = [];
            for (let step = 0; step < kStepsAlongEdge; ++step)
                steps.push(BezierPoint(edge, step / kStepsAlongEdge));
            return steps;
        }));
        return {edges, along};
    }
    MeshLayer.prototype = Object.create(Layer.prototype);

    function GroupLayer(data) {
        Layer.call(this, data);
        this.groupMask = Number.isInteger(data.groupMask) ? data.groupMask : GROUP_MASK_NONE;
        this.pageEnding = Number.isInteger(data.pageEnding) ? data.pageEnding : 0;
        // A page's own camera moves, which the camera leans into where the timeline's keys do not show them.
        const moves = (channel, type) => channel instanceof Channel && channel.type === type && channel.Count() > 0;
        this.leanTrack = moves(data.leanTrack, 'AnimVec3') ? data.leanTrack : null;
        this.leanRoll = moves(data.leanRoll, 'AnimVal') ? data.leanRoll : null;
        this.layers = (Array.isArray(data.layers) ? data.layers : []).filter((child) => child instanceof Layer);
        for (const child of this.layers)
            child.parent = this;
        // A panel is a hiding group whose first layer is its outline.
        this.isPanel = this.groupMask === 2 && this.layers.length > 0 && this.layers[0] instanceof MeshLayer &&
                       this.layers[0].maskingMode !== MM_MASKED;
    }
    GroupLayer.prototype = Object.create(Layer.prototype);

    function BoneLayer(data) {
        GroupLayer.call(this, data);
        this.skeleton = data.skeleton instanceof Skeleton ? data.skeleton : new Skeleton({});
    }
    BoneLayer.prototype = Object.create(GroupLayer.prototype);

    function SwitchLayer(data) {
        BoneLayer.call(this, data);
        this.switchValue = ChannelOr(data.switchValue, 'AnimString', '');
    }
    SwitchLayer.prototype = Object.create(BoneLayer.prototype);

    // The child that the switch shows: the one of that name, else the last.
    SwitchLayer.prototype.ChildNamed = function (name) {
        for (const child of this.layers) {
            if (child.name === name)
                return child;
        }
        return this.layers.length > 0 ? this.layers[this.layers.length - 1] : null;
    };

    // ------------------------------------------------------------------------------------------------------------
    // Bones

    const kScaleAlongBone = 0, kScaleUniformly = 1, kSquashAndStretch = 2;
    const kGreatestSquash = -0.99;  // a bone squashed to nothing would be infinitely wide
    const kGreatestCrossScale = 100.0001;

    function Bone(data) {
        const integer = (value) => (Number.isInteger(value) ? value : -1);
        this.parent = integer(data.parent);
        this.angleControlParent = integer(data.angleControlParent);
        this.angleControlScale = Number(data.angleControlScale) || 0;
        this.posControlParent = integer(data.posControlParent);
        this.posControlScale = Vector2(data.posControlScale);
        this.scaleControlParent = integer(data.scaleControlParent);
        this.scaleControlScale = Number(data.scaleControlScale) || 0;
        this.length = Number(data.length) || 0;
        this.strength = Number(data.strength) || 0;
        this.offset = Vector2(data.offset);
        this.constraints = data.constraints === true;
        this.minConstraint = Number(data.minConstraint) || 0;
        this.maxConstraint = Number(data.maxConstraint) || 0;
        this.scalingMode = Number.isInteger(data.scalingMode) ? data.scalingMode : kScaleAlongBone;
        this.squashStretchScaling = Number.isFinite(data.squashStretchScaling) ? data.squashStretchScaling : 1;
        this.animPos = ChannelOr(data.animPos, 'AnimVec2', {x: 0, y: 0});
        this.animAngle = ChannelOr(data.animAngle, 'AnimVal', 0);
        this.animScale = ChannelOr(data.animScale, 'AnimVal', 1);
    }

    // How much what is bound to the bone is scaled across it, for a scale along it.
    Bone.prototype.CrossScale = function (scale) {
        if (this.scalingMode === kScaleUniformly)
            return scale;
        if (this.scalingMode !== kSquashAndStretch)
            return 1;
        const stretch = (scale - 1) * this.squashStretchScaling;
        return stretch < kGreatestSquash ? kGreatestCrossScale : 1 / (1 + stretch);
    };

    Bone.prototype.ConstrainAngle = function (angle) {
        if (!this.constraints)
            return angle;
        const rest = this.animAngle.Value(0);
        if (angle < rest + this.minConstraint)
            return rest + this.minConstraint;
        return Math.min(angle, rest + this.maxConstraint);
    };

    function Skeleton(data) {
        this.bones = (Array.isArray(data.bones) ? data.bones : []).filter((bone) => bone instanceof Bone);
        this.bindingMode = Number.isInteger(data.bindingMode) ? data.bindingMode : FLEXI_BINDING;
        this.cache = {frame: NaN, matrices: [], rests: []};
    }

    const FLEXI_BINDING = 1, REGION_BINDING = 2;
    const kNegligibleWeight = 1e-24;
    const kNoRegion = 1000000;  // an excess this large never makes a bone the nearest region

    // The distance from p to a bone at rest, from its base to its tip.
    function BoneDistance(p, base, tip) {
        const axis = [tip[0] - base[0], tip[1] - base[1]];
        const fromBase = [p[0] - base[0], p[1] - base[1]], fromTip = [p[0] - tip[0], p[1] - tip[1]];
        if (axis[0] * fromBase[0] + axis[1] * fromBase[1] <= 0)
            return Math.hypot(fromBase[0], fromBase[1]);
        if (axis[0] * fromTip[0] + axis[1] * fromTip[1] >= 0)
            return Math.hypot(fromTip[0], fromTip[1]);
        return Math.abs(axis[0] * fromTip[1] - axis[1] * fromTip[0]) / Math.hypot(axis[0], axis[1]);
    }

    // Where smooth binding moves a point of the bone layer: each bone pulls it by a weight that falls off with the
    // distance from the bone at rest.
    Skeleton.prototype.SmoothlyMoved = function (frame, p) {
        const matrices = this.Matrices(frame);
        const rests = this.cache.rests;
        let sum = 0, nearest = -1, smallestExcess = kNoRegion;
        const weights = this.bones.map((bone, id) => {
            if (Math.abs(bone.length) < kEpsilon || Math.abs(bone.strength) < kEpsilon)
                return 0;
            const d = BoneDistance(p, rests[id].base, rests[id].tip);
            if (this.bindingMode === FLEXI_BINDING)
                return bone.length / (1000 * Math.pow(d / bone.strength, 4) + 1);
            if (this.bindingMode !== REGION_BINDING)
                return 0;
            const reach = bone.length * bone.strength * 0.5;
            if (d > reach - kEpsilon) {
                if (d - reach < smallestExcess) {
                    smallestExcess = d - reach;
                    nearest = id;
                }
                return 0;
            }
            return Math.abs(reach) < kEpsilon ? 0 : Slerp(d / reach, 1, 0);
        });
        weights.forEach((weight) => { sum += weight; });
        if (this.bindingMode === REGION_BINDING && sum < kNegligibleWeight)
            return nearest >= 0 ? matrices[nearest].Project(p[0], p[1]) : p;
        if (Math.abs(sum) < kNegligibleWeight)
            return p;
        const moved = [0, 0];
        weights.forEach((weight, id) => {
            if (weight === 0)
                return;
            const q = matrices[id].Project(p[0], p[1]);
            moved[0] += weight / sum * q[0];
            moved[1] += weight / sum * q[1];
        });
        return moved;
    };

    // The turn and move that smooth binding gives the neighbourhood of p, without its scaling.
    Skeleton.prototype.SmoothMatrix = function (frame, p) {
        const a = this.SmoothlyMoved(frame, p);
        const b = this.SmoothlyMoved(frame, [p[0] + 0.001, p[1]]);
        return new Matrix().Translate(a[0], a[1], 0)
            .Rotate(Z_AXIS, Math.atan2(b[1] - a[1], b[0] - a[0]))
            .Translate(-p[0], -p[1], 0);
    };

    // The point matrix of every bone at a frame of the bone layer.
    Skeleton.prototype.Matrices = function (frame) {
        if (this.cache.frame === frame)
            return this.cache.matrices;
        const bones = this.bones;
        const poses = bones.map((bone) => ({
            pos: bone.animPos.Value(frame), angle: bone.animAngle.Value(frame), scale: bone.animScale.Value(frame),
            restPos: bone.animPos.Value(0), restAngle: bone.animAngle.Value(0), restScale: bone.animScale.Value(0)}));
        const bone = (id) => (id >= 0 && id < bones.length ? poses[id] : null);
        poses.forEach((pose, id) => {
            const b = bones[id];
            const angleDriver = bone(b.angleControlParent);
            if (angleDriver) {
                const turn = (angleDriver.angle - angleDriver.restAngle) * b.angleControlScale;
                pose.angle = b.ConstrainAngle(pose.restAngle + turn);
            }
            const posDriver = bone(b.posControlParent);
            if (posDriver) {
                pose.pos = {x: pose.restPos.x + (posDriver.pos.x - posDriver.restPos.x) * b.posControlScale.x,
                            y: pose.restPos.y + (posDriver.pos.y - posDriver.restPos.y) * b.posControlScale.y};
            }
            const scaleDriver = bone(b.scaleControlParent);
            if (scaleDriver)
                pose.scale = pose.restScale + (scaleDriver.scale - scaleDriver.restScale) * b.scaleControlScale;
        });

        const built = new Array(bones.length);
        const build = (id, depth) => {
            if (built[id] || depth > bones.length)
                return built[id];
            const b = bones[id], pose = poses[id];
            const parentID = b.parent >= 0 && b.parent < bones.length && b.parent !== id ? b.parent : -1;
            const parent = parentID >= 0 ? build(parentID, depth + 1) : null;
            const parentRest = parent ? parent.rest : new Matrix();
            const pos = {x: pose.pos.x + b.offset.x, y: pose.pos.y + b.offset.y};
            if (parent)
                pos.x *= poses[parentID].scale;
            const rest = new Matrix(parentRest).Translate(pose.restPos.x, pose.restPos.y, 0)
                .Rotate(Z_AXIS, pose.restAngle);
            const at = (m, x, y) => m.Project(x, y);
            const shiftTo = at(parentRest, pos.x, pos.y), shiftFrom = at(parentRest, pose.restPos.x, pose.restPos.y);
            const base = at(rest, 0, 0);
            const tip = at(rest, b.length, 0);
            const restDirection = Math.atan2(tip[1] - base[1], tip[0] - base[0]);
            const matrix = new Matrix(parent ? parent.pointNoScale : new Matrix())
                .Translate(shiftTo[0] - shiftFrom[0], shiftTo[1] - shiftFrom[1], 0)
                .Translate(base[0], base[1], 0)
                .Rotate(Z_AXIS, pose.angle - pose.restAngle);
            const pointNoScale = new Matrix(matrix).Translate(-base[0], -base[1], 0);
            const point = matrix.Rotate(Z_AXIS, restDirection).Scale(pose.scale, b.CrossScale(pose.scale), 1)
                .Rotate(Z_AXIS, -restDirection).Translate(-base[0], -base[1], 0);
            built[id] = {rest: rest, pointNoScale: pointNoScale, point: point, base: base, tip: tip};
            return built[id];
        };
        const matrices = bones.map((b, id) => build(id, 0).point);
        this.cache = {frame: frame, matrices: matrices, rests: built};
        return matrices;
    };

    // ------------------------------------------------------------------------------------------------------------
    // The document

    function CssColor(value, alpha) {
        const c = value && typeof value === 'object' ? value : {};
        const byte = (x) => Clamp(Math.round(Number(x) || 0), 0, 255);
        return 'rgba(' + byte(c.r) + ',' + byte(c.g) + ',' + byte(c.b) + ',' + alpha + ')';
    }

    // A colour's red, green and blue bytes.
    function ColorBytes(value) {
        const c = value && typeof value === 'object' ? value : {};
        const byte = (x) => Clamp(Math.round(Number(x) || 0), 0, 255);
        return [byte(c.r), byte(c.g), byte(c.b)];
    }

    // The sum of a colour's red, green and blue bytes.
    function ToneSum(value) {
        return ColorBytes(value).reduce((sum, byte) => sum + byte, 0);
    }

    function VexoDoc(data) {
        const integer = (value, fallback) => (Number.isInteger(value) ? value : fallback);
        this.width = Math.max(1, integer(data.width, 320));
        this.height = Math.max(1, integer(data.height, 240));
        this.startFrame = integer(data.startFrame, 1);
        this.endFrame = Math.max(this.startFrame, integer(data.endFrame, this.startFrame));
        this.fps = Number(data.fps) > 0 ? Number(data.fps) : 24;
        this.backColor = CssColor(data.backCol, 1);
        this.backTone = ToneSum(data.backCol);
        this.backBytes = ColorBytes(data.backCol);
        this.transparentBackground = data.transparentBackground === true;
        this.autoPlay = data.autoPlay === true;
        this.fullScreen = data.fullScreen === true;
        this.cameraTrack = ChannelOr(data.cameraTrack, 'AnimVec3', {x: 0, y: 0, z: 3.7320509});
        this.cameraZoom = ChannelOr(data.cameraZoom, 'AnimVal', 1);
        this.cameraRoll = ChannelOr(data.cameraRoll, 'AnimVal', 0);
        this.cameraPanTilt = ChannelOr(data.cameraPanTilt, 'AnimVec2', {x: 0, y: 0});
        this.cameraTilt = Number.isFinite(data.cameraTilt) ? data.cameraTilt : kDefaultTilt;
        // Written only for a story with 3D off; stories exported before are filmed in 3D, as they were.
        this.flat = data.allow3D === false;
        this.layers = (Array.isArray(data.layers) ? data.layers : []).filter((layer) => layer instanceof Layer);
        this.soundtrack = SoundSources(data, 'soundtrack');
        this.backgroundAudio = SoundSources(data, 'backgroundAudio');
        this.camera = () => new Matrix();
    }

    function SoundSources(data, key) {
        if (data[key] !== true)
            return null;
        const sources = [];
        for (const [suffix, type] of [['_ogg', 'audio/ogg'], ['_mp4', 'audio/mp4'], ['_wav_hi', 'audio/wav'],
                                      ['_wav_lo', 'audio/wav']]) {
            if (typeof data[key + suffix] === 'string' && IsInsideFolder(data[key + suffix]))
                sources.push({src: data[key + suffix], type: type});
        }
        return sources.length > 0 ? sources : null;
    }

    // A path of the export may name only files inside its folder.
    function IsInsideFolder(path) {
        let decoded;
        try {
            decoded = decodeURIComponent(path);
        } catch (error) {
            return false;
        }
        return decoded.length > 0 && !/^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(decoded) && !decoded.startsWith('/') &&
               !decoded.startsWith('\\') && !decoded.split(/[\\/]/).includes('..');
    }

    VexoDoc.prototype.PageSwitch = function () {
        const first = this.layers[0];
        return first instanceof SwitchLayer && !first.parent ? first : null;
    };

    // The pages in playing order, each with its frames: from `start` up to the frame before `end`.
    VexoDoc.prototype.Pages = function () {
        const pageSwitch = this.PageSwitch();
        if (!pageSwitch || pageSwitch.switchValue.Count() === 0)
            return [{name: '', start: this.startFrame, end: this.endFrame + 1, ending: 0, layer: null, key: -1}];
        const channel = pageSwitch.switchValue;
        const pages = [];
        for (let key = 0; key < channel.Count(); ++key) {
            const start = Math.max(channel.when[key], this.startFrame);
            const end = key + 1 < channel.Count() ? channel.when[key + 1] : this.endFrame + 1;
            if (end <= start)
                continue;
            const layer = pageSwitch.ChildNamed(channel.val[key]);
            pages.push({name: channel.val[key], start: start, end: end, layer: layer, key: key,
                        ending: layer instanceof GroupLayer ? layer.pageEnding : 0});
        }
        return pages.length > 0 ? pages : [{name: '', start: this.startFrame, end: this.endFrame + 1, ending: 0,
                                            layer: null, key: -1}];
    };

    VexoDoc.prototype.PageAt = function (frame) {
        if (!this.pagesInOrder)
            this.pagesInOrder = this.Pages();
        const pages = this.pagesInOrder;
        for (let i = pages.length - 1; i > 0; --i) {
            if (frame >= pages[i].start)
                return pages[i];
        }
        return pages[0];
    };

    // Frames where the camera pauses until the reader goes on.
    VexoDoc.prototype.PausePoints = function () {
        const track = this.cameraTrack;
        return track.when.filter((frame, key) => track.interp[key].hold === -1 && frame >= this.startFrame);
    };

    VexoDoc.prototype.ForEachLayer = function (visit) {
        const walk = (layers) => {
            for (const layer of layers) {
                visit(layer);
                walk(layer.layers);
            }
        };
        walk(this.layers);
    };

    // ------------------------------------------------------------------------------------------------------------
    // Reading the script's JSON text

    const kReaders = {
        AnimVal: (data) => new Channel('AnimVal', data),
        AnimVec2: (data) => new Channel('AnimVec2', data),
        AnimVec3: (data) => new Channel('AnimVec3', data),
        AnimBool: (data) => new Channel('AnimBool', data),
        AnimString: (data) => new Channel('AnimString', data),
        ImageLayer: (data) => new ImageLayer(data),
        M_Bone: (data) => new Bone(data),
        M_Skeleton: (data) => new Skeleton(data),
        MeshLayer: (data) => new MeshLayer(data),
        GroupLayer: (data) => new GroupLayer(data),
        BoneLayer: (data) => new BoneLayer(data),
        SwitchLayer: (data) => new SwitchLayer(data),
        VexoDoc: (data) => new VexoDoc(data),
    };

    // Objects are built from the innermost out, so each finds its members made.
    function Unserialize(text) {
        const root = JSON.parse(text, function (key, value) {
            if (!value || typeof value !== 'object' || Array.isArray(value) || typeof value._qkType_ !== 'string')
                return value;
            const known = Object.prototype.hasOwnProperty.call(kReaders, value._qkType_);
            return known ? kReaders[value._qkType_](value) : value;
        });
        if (!(root instanceof VexoDoc))
            throw new Error('The story could not be read.');
        return root;
    }

    // ------------------------------------------------------------------------------------------------------------
    // Drawing a frame

    // Canvases of the frame's size for the layers that need one of their own, reused from frame to frame.
    function CanvasPool(width, height) {
        this.width = width;
        this.height = height;
        this.free = [];
    }

    CanvasPool.prototype.Take = function () {
        let canvas = this.free.pop();
        if (!canvas) {
            canvas = document.createElement('canvas');
            canvas.width = this.width;
            canvas.height = this.height;
        }
        const context = canvas.getContext('2d');
        context.setTransform(1, 0, 0, 1, 0, 0);
        context.globalAlpha = 1;
        context.globalCompositeOperation = 'source-over';
        context.filter = 'none';
        context.clearRect(0, 0, this.width, this.height);
        return context;
    };

    CanvasPool.prototype.Give = function (context) {
        this.free.push(context.canvas);
    };

    function Renderer(doc, pool) {
        this.doc = doc;
        this.pool = pool;
        this.width = pool.width;
        this.height = pool.height;
        // For each canvas of a layer in a masked group that the group lays normally on its own, as a panel lays its
        // content: the group's canvas.
        this.laidOver = new Map();
    }

    // From clip space to canvas pixels: the frame is 2 units high, centred, with y upward.
    Renderer.prototype.ToPixels = function (point) {
        const half = this.height / 2;
        return [this.width / 2 + point[0] * half, half - point[1] * half];
    };

    Renderer.prototype.Project = function (matrix, x, y) {
        return this.ToPixels(matrix.Project(x, y));
    };

    Renderer.prototype.DrawFrame = function (context, frame) {
        const doc = this.doc;
        doc.camera = CameraMatrix(doc, frame);
        context.setTransform(1, 0, 0, 1, 0, 0);
        context.globalAlpha = 1;
        context.globalCompositeOperation = 'source-over';
        context.clearRect(0, 0, this.width, this.height);
        for (const layer of doc.layers)
            this.DrawLayer(context, layer, frame);
        this.PaintBackgroundBeneath(context);
    };

    // The background lies under the story but is not blended with: a layer blended over nothing of the
    // story shows its own colour there. So the layers are drawn on a clear canvas and the background put beneath.
    Renderer.prototype.PaintBackgroundBeneath = function (context) {
        if (this.doc.transparentBackground)
            return;
        context.save();
        context.setTransform(1, 0, 0, 1, 0, 0);
        context.globalAlpha = 1;
        context.globalCompositeOperation = 'destination-over';
        context.fillStyle = this.doc.backColor;
        context.fillRect(0, 0, this.width, this.height);
        context.restore();
    };

    // Unblended, the layer is laid as if it blended normally, for its group to blend it.
    Renderer.prototype.DrawLayer = function (context, layer, frame, unblended) {
        if (!layer.IsShown(frame))
            return;
        const opacity = layer.Opacity(frame);
        // A picture carries a blur that does not change; the export rendered it into its pixels.
        const steady = layer.blur.val.every((value) => Math.abs(value - layer.blur.val[0]) <= kEpsilon);
        const blur = layer instanceof GroupLayer || !steady ? layer.blur.Value(layer.LayerFrame(frame)) : 0;
        const operation = unblended ? 'source-over' : layer.blendOperation;
        const ownCanvas = opacity < 0.998 || operation !== 'source-over' || blur > kEpsilon ||
                          (layer instanceof GroupLayer && layer.groupMask !== GROUP_MASK_NONE);
        const target = ownCanvas ? this.pool.Take() : context;
        if (layer instanceof SwitchLayer)
            this.DrawSwitch(target, layer, frame);
        else if (layer instanceof GroupLayer)
            this.DrawGroup(target, layer, frame);
        else if (layer instanceof ImageLayer)
            this.DrawPicture(target, layer, frame, ownCanvas ? 1 : opacity);
        else if (layer instanceof MeshLayer)
            this.DrawOutline(target, layer, frame, layer.hasFill, layer.hasOutline);
        if (!ownCanvas)
            return;
        // The blur is a share of the frame's height.
        const filter = blur > kEpsilon ? 'blur(' + (blur * this.height * this.EffectScale(layer, frame)) + 'px)' : 'none';
        this.Lay(context, target, operation, opacity, filter);
        this.pool.Give(target);
    };

    // Lays the pixels of `layer`, a canvas of the frame's size, on the context by a blend operation.
    Renderer.prototype.Lay = function (context, layer, operation, opacity, filter) {
        const taken = kTakenByTone[operation];
        const source = taken && filter !== 'none' ? this.Filtered(layer, filter) : layer;
        context.save();
        context.setTransform(1, 0, 0, 1, 0, 0);
        context.globalAlpha = opacity;
        if (!taken || !this.BlendByTone(context, source, taken)) {
            context.globalCompositeOperation = operation;
            if (source === layer)
                context.filter = filter;
            context.drawImage(source.canvas, 0, 0);
        }
        context.restore();
        if (source !== layer)
            this.pool.Give(source);
    };

    // A masked layer that blends otherwise than normally changes the colours of what its group shows under it, but
    // not how much of the group shows: where the group is empty, the layer is not seen.
    Renderer.prototype.LayInsideCoverage = function (context, layer, operation) {
        const blended = this.pool.Take();
        blended.drawImage(context.canvas, 0, 0);
        this.Lay(blended, layer, operation, 1, 'none');
        context.save();
        context.setTransform(1, 0, 0, 1, 0, 0);
        context.globalCompositeOperation = 'source-atop';
        context.drawImage(blended.canvas, 0, 0);
        context.restore();
        this.pool.Give(blended);
    };

    // The layer's pixels drawn through a filter, on a canvas of their own.
    Renderer.prototype.Filtered = function (layer, filter) {
        const filtered = this.pool.Take();
        filtered.filter = filter;
        filtered.drawImage(layer.canvas, 0, 0);
        filtered.filter = 'none';
        return filtered;
    };

    // The blend modes that the program works out on the bytes of hue, saturation and lightness (0, 1 and 2), by
    // what each takes from the layer's colour. The browser's modes of those names weigh the channels otherwise.
    const kTakenByTone = {hue: [0], saturation: [1], color: [0, 1], luminosity: [2]};

    // The byte `value` scaled by the byte `alpha`, rounded as the program rounds it.
    function MulAlpha(alpha, value) {
        return ((alpha * value + 128) * 257) >> 16;
    }

    // As the program blends by tone: the colour under the layer with some of its hue, saturation and lightness taken
    // from the layer's, and the layer's own colour where nothing lies under it, laid over the context with the
    // layer's coverage. False when the pixels cannot be had.
    Renderer.prototype.BlendByTone = function (context, layer, taken) {
        const under = PixelsOf(context), over = PixelsOf(layer);
        if (!under || !over)
            return false;
        const d = under.data, s = over.data;
        for (let i = 0; i < s.length; i += 4) {
            const coverage = d[i + 3];
            if (s[i + 3] === 0 || coverage === 0)
                continue;
            const mixed = ByteHsl(d[i], d[i + 1], d[i + 2]);
            const donor = ByteHsl(s[i], s[i + 1], s[i + 2]);
            for (const component of taken)
                mixed[component] = donor[component];
            const blended = RgbOfByteHsl(...mixed);
            for (let channel = 0; channel < 3; ++channel)
                s[i + channel] = MulAlpha(coverage, blended[channel]) + MulAlpha(255 - coverage, s[i + channel]);
        }
        this.DrawPixels(context, over);
        return true;
    };

    // How much larger a layer's effects are drawn than at rest: a layer with scale compensation has them grow and
    // shrink with it as it is shown, measured by two points near its origin.
    const kEffectProbe = 0.00707107;  // the two points lie 0.02 apart, a hundredth of the frame's height
    const kLargestEffectScale = 1000000;
    const kLargestEffectScaleBehindEye = 10;

    Renderer.prototype.EffectScale = function (layer, frame) {
        if (!layer.scaleCompensation)
            return 1;
        const matrix = layer.FullTransform(this.doc, frame);
        const inFront = matrix.Apply(-kEffectProbe, -kEffectProbe, 0)[3] > 0 &&
                        matrix.Apply(kEffectProbe, kEffectProbe, 0)[3] > 0;
        const low = matrix.Project(-kEffectProbe, -kEffectProbe), high = matrix.Project(kEffectProbe, kEffectProbe);
        // Clip space is 2 high, so a hundredth of the frame is 0.02 of it.
        const measured = Math.hypot(high[0] - low[0], high[1] - low[1]) / 0.02;
        return Math.min(inFront ? kLargestEffectScale : kLargestEffectScaleBehindEye, measured);
    };

    // A picture in perspective is drawn in cells, each flat enough to be placed by three of its corners. The cells
    // are added together, so that along a seam the soft edges of two neighbours make one whole pixel.
    const kCellsAcross = 12;
    const kCellMargin = 4;  // picture pixels sampled beyond a cell, for its soft edge
    const kCellSplits = 4;  // halvings of a cell that reaches behind the eye, or comes near it
    const kMostDepthRatio = 1.1;  // between the farthest and the nearest corner of a cell that is not split

    // True when every point (x, y) of a layer lies behind the eye, where the layer is not drawn.
    function WhollyBehindEye(matrix, points) {
        return points.every((p) => matrix.Apply(p[0], p[1], 0)[3] <= kEpsilon);
    }

    // The transform that puts the picture's pixel (sx, sy) at p0, (sx + sw, sy) at p1 and (sx, sy + sh) at p2.
    function SetPictureTransform(context, p0, p1, p2, sx, sy, sw, sh) {
        const a = (p1[0] - p0[0]) / sw, b = (p1[1] - p0[1]) / sw;
        const c = (p2[0] - p0[0]) / sh, d = (p2[1] - p0[1]) / sh;
        context.setTransform(a, b, c, d, p0[0] - a * sx - c * sy, p0[1] - b * sx - d * sy);
    }

    // A picture that is unwrapped has a mirror image of itself on each of its eight sides.
    Renderer.prototype.DrawPicture = function (context, layer, frame, opacity) {
        const picture = layer.PictureAt(frame);
        const image = picture.image;
        if (!image || !image.complete || !image.naturalWidth || picture.width === 0 || picture.height === 0)
            return;
        const matrix = layer.FullTransform(this.doc, frame).Translate(picture.x, picture.y, 0);
        const reach = layer.unwrapped ? 1 : 0;
        for (let down = -reach; down <= reach; ++down) {
            for (let across = -reach; across <= reach; ++across) {
                const tile = new Matrix(matrix).Translate(across * picture.width, down * picture.height, 0)
                    .Scale(across === 0 ? 1 : -1, down === 0 ? 1 : -1, 1);
                this.DrawPictureWith(context, picture, tile, opacity);
            }
        }
    };

    Renderer.prototype.DrawPictureWith = function (context, picture, matrix, opacity) {
        const image = picture.image;
        const w = picture.width / 2, h = picture.height / 2;
        const pw = image.naturalWidth, ph = image.naturalHeight;
        // (u, v) runs from the top left corner of the picture, (0, 0), to the bottom right one, (1, 1).
        const spot = (u, v) => [-w + 2 * w * u, h - 2 * h * v];
        const depth = (u, v) => matrix.Apply(...spot(u, v), 0)[3];
        const at = (u, v) => this.Project(matrix, ...spot(u, v));
        if (WhollyBehindEye(matrix, [[-w, h], [w, h], [-w, -h], [w, -h]]))
            return;
        const depths = [[0, 0], [1, 0], [0, 1], [1, 1]].map((corner) => depth(...corner));
        const flat = Math.max(...depths) - Math.min(...depths) <= 1e-4 * Math.abs(depths[0]);
        context.save();
        context.imageSmoothingEnabled = true;
        context.imageSmoothingQuality = 'high';
        if (flat) {
            context.globalAlpha = opacity;
            SetPictureTransform(context, at(0, 0), at(1, 0), at(0, 1), 0, 0, pw, ph);
            context.drawImage(image, 0, 0);
            context.restore();
            return;
        }

        const cells = this.pool.Take();
        cells.imageSmoothingEnabled = true;
        cells.imageSmoothingQuality = 'high';
        cells.globalCompositeOperation = 'lighter';
        // A cell that reaches behind the eye is split, and only its parts wholly in front are drawn: what lies near
        // the eye's plane is projected far beyond the frame.
        // So is one whose near corners lie much nearer than its far ones, which three corners place far from where
        // the eye sees it.
        const drawCell = (u, v, side, splits) => {
            const corners = [[u, v], [u + side, v], [u + side, v + side], [u, v + side]];
            const depths = corners.map((corner) => depth(...corner));
            const inFront = depths.filter((d) => d > kEpsilon).length;
            const foreshortened = inFront === corners.length && Math.max(...depths) > kMostDepthRatio * Math.min(...depths);
            if (inFront < corners.length || (foreshortened && splits > 0)) {
                for (let quarter = 0; inFront > 0 && splits > 0 && quarter < 4; ++quarter)
                    drawCell(u + side / 2 * (quarter % 2), v + side / 2 * (quarter >> 1), side / 2, splits - 1);
                return;
            }
            const [topLeft, topRight, bottomRight, bottomLeft] = corners.map((corner) => at(...corner));
            const sx = pw * u, sy = ph * v, sw = pw * side, sh = ph * side;
            cells.save();
            cells.setTransform(1, 0, 0, 1, 0, 0);
            cells.beginPath();
            for (const corner of [topLeft, topRight, bottomRight, bottomLeft])
                cells.lineTo(corner[0], corner[1]);
            cells.closePath();
            cells.clip();
            SetPictureTransform(cells, topLeft, topRight, bottomLeft, sx, sy, sw, sh);
            const left = Math.max(0, sx - kCellMargin), top = Math.max(0, sy - kCellMargin);
            const right = Math.min(pw, sx + sw + kCellMargin), bottom = Math.min(ph, sy + sh + kCellMargin);
            cells.drawImage(image, left, top, right - left, bottom - top, left, top, right - left, bottom - top);
            cells.restore();
        };
        for (let row = 0; row < kCellsAcross; ++row) {
            for (let column = 0; column < kCellsAcross; ++column)
                drawCell(column / kCellsAcross, row / kCellsAcross, 1 / kCellsAcross, kCellSplits);
        }
        context.setTransform(1, 0, 0, 1, 0, 0);
        context.globalAlpha = opacity;
        context.drawImage(cells.canvas, 0, 0);
        context.restore();
        this.pool.Give(cells);
    };

    // The path of the outline in canvas pixels, and the transform of its layer. An outline that reaches behind the eye
    // is drawn only where it lies in front; one wholly behind it has no path.
    Renderer.prototype.OutlinePath = function (context, layer, frame) {
        const matrix = layer.FullTransform(this.doc, frame);
        context.beginPath();
        const inFront = this.OutlineInFront(matrix, layer);
        if (inFront) {
            for (const polygon of inFront) {
                for (const p of polygon)
                    context.lineTo(p[0], p[1]);
                context.closePath();
            }
            return matrix;
        }
        for (const contour of Contours(layer.edges)) {
            const start = this.Project(matrix, contour[0][0][0], contour[0][0][1]);
            context.moveTo(start[0], start[1]);
            for (const edge of contour) {
                const [, a, b, c] = edge.map((p) => this.Project(matrix, p[0], p[1]));
                context.bezierCurveTo(a[0], a[1], b[0], b[1], c[0], c[1]);
            }
            context.closePath();
        }
        return matrix;
    };

    // Null when the whole outline lies in front of the eye; else, for each contour, the canvas polygon of what of it
    // lies in front, made of its edges in short straight steps; none when it lies wholly behind the eye. A flat curve
    // lies within its control points, so it is in front when they all are.
    const kStepsAlongEdge = 16;
    const kLineWidthStep = 0.01;
    const kSameSpot = 1e-6;

    Renderer.prototype.OutlineInFront = function (matrix, outline) {
        if (outline.edges.every((edge) => edge.every((p) => matrix.Apply(p[0], p[1], 0)[3] > kEpsilon)))
            return null;
        const polygons = outline.along.map((points) => this.ProjectInFront(matrix, points));
        return polygons.filter((polygon) => polygon.length > 0);
    };

    // The edges in runs that each close on themselves: an edge that does not go on from where the one before ended
    // begins a contour of its own.
    function Contours(edges) {
        const contours = [];
        let end = null;
        for (const edge of edges) {
            if (!end || Math.hypot(edge[0][0] - end[0], edge[0][1] - end[1]) > kSameSpot)
                contours.push([]);
            contours[contours.length - 1].push(edge);
            end = edge[3];
        }
        return contours;
    }

    // The outline's edges, each as the start, the two handles and the end of a cubic, in the outline's own space. The
    // program writes them; stories exported before it did give points alone: 36 along the curve when its corners are
    // rounded, joined by straight steps, and its corners otherwise. The program draws the edge between two corners as a
    // curve whose handles reach a thousandth of the edge along the corners' mean directions, so that the edges bow out
    // a little; so does the player, or its outline would lie inside the program's.
    const kRoundOutlinePoints = 36;
    const kCornerCurvature = 0.001;

    function OutlineEdges(written, points) {
        const isPoint = (p) => p && typeof p === 'object' && Number.isFinite(p.x) && Number.isFinite(p.y);
        const edges = Array.isArray(written) ?
            written.filter((edge) => Array.isArray(edge) && edge.length === 4 && edge.every(isPoint)) : [];
        if (edges.length > 0)
            return edges.map((edge) => edge.map((p) => [p.x, p.y]));
        if (points.length < 2)
            return [];
        return points.map((point, i) => {
            const p0 = [point.x, point.y];
            if (points.length !== kRoundOutlinePoints)
                return [p0, ...CornerSegment(points, i)];
            const next = points[(i + 1) % points.length], p1 = [next.x, next.y];
            return [p0, [Lerp(1 / 3, p0[0], p1[0]), Lerp(1 / 3, p0[1], p1[1])],
                    [Lerp(2 / 3, p0[0], p1[0]), Lerp(2 / 3, p0[1], p1[1])], p1];
        });
    }

    function BezierPoint(controls, t) {
        const u = 1 - t;
        const w = [u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t];
        return [0, 1].map((k) => w.reduce((sum, weight, i) => sum + weight * controls[i][k], 0));
    }

    // The last three control points of the edge from corner i to the next, in the outline's own space.
    function CornerSegment(points, i) {
        const n = points.length;
        const at = (k) => [points[(k + n) % n].x, points[(k + n) % n].y];
        const p0 = at(i), p1 = at(i + 1);
        const reach = Math.hypot(p1[0] - p0[0], p1[1] - p0[1]) * kCornerCurvature;
        const d0 = CornerDirection(Minus(p0, at(i - 1)), Minus(p1, p0));
        const d1 = CornerDirection(Minus(p0, p1), Minus(p1, at(i + 2)));
        return [[p0[0] + d0[0] * reach, p0[1] + d0[1] * reach], [p1[0] + d1[0] * reach, p1[1] + d1[1] * reach], p1];
    }

    // Between the directions into and out of a corner, each weighted by the length of the other side.
    function CornerDirection(into, out) {
        const kShortest = 1e-6;
        const a = Math.hypot(into[0], into[1]), b = Math.hypot(out[0], out[1]);
        const u = a > kShortest ? [into[0] / a, into[1] / a] : into, v = b > kShortest ? [out[0] / b, out[1] / b] : out;
        const ua = a > kShortest ? a : 1, vb = b > kShortest ? b : 1;
        const m = (ua + vb) * 0.5 * 0.8;
        const d = [u[0] * (0.2 * vb + m) + v[0] * (0.2 * ua + m), u[1] * (0.2 * vb + m) + v[1] * (0.2 * ua + m)];
        const length = Math.hypot(d[0], d[1]);
        return length > kShortest ? [d[0] / length, d[1] / length] : [0, 1];
    }

    Renderer.prototype.DrawOutline = function (context, layer, frame, fill, stroke) {
        if (layer.edges.length === 0)
            return;
        context.save();
        context.setTransform(1, 0, 0, 1, 0, 0);
        const matrix = this.OutlinePath(context, layer, frame);
        if (fill) {
            // As the program fills shapes, where contours overlap.
            context.fillStyle = layer.fillColor;
            context.fill('evenodd');
        }
        if (stroke && layer.lineWidth > 0) {
            // A line's width is a share of the height of a frame that is 2 of the layer's units high, measured
            // over a unit up from where the outline starts. Where that unit or a corner reaches behind the eye, it
            // is measured over a short step at the corner farthest in front.
            const corners = layer.edges.map((edge) => ({x: edge[0][0], y: edge[0][1]}));
            let p = corners[0], step = 1;
            const depth = (q) => matrix.Apply(q.x, q.y, 0)[3];
            if (depth({x: p.x, y: p.y + step}) <= kEpsilon || corners.some((q) => depth(q) <= kEpsilon)) {
                p = corners.reduce((far, q) => (depth(q) > depth(far) ? q : far));
                step = kLineWidthStep;
            }
            const a = this.Project(matrix, p.x, p.y), b = this.Project(matrix, p.x, p.y + step);
            context.lineWidth = layer.lineWidth * 2 * Math.hypot(b[0] - a[0], b[1] - a[1]) / step;
            context.lineJoin = 'round';
            context.strokeStyle = layer.lineColor;
            context.stroke();
        }
        context.restore();
    };

    // A group that masks draws each child on its own, and lets some children make the mask that hides the others.
    Renderer.prototype.DrawGroup = function (context, group, frame) {
        if (group.groupMask === GROUP_MASK_NONE) {
            for (const child of group.layers)
                this.DrawLayer(context, child, frame);
            return;
        }
        if (group.isPanel && this.IsOffScreen(group.layers[0], frame))
            return;
        const mask = this.pool.Take();
        if (group.groupMask === GROUP_MASK_SHOW_ALL) {
            mask.fillStyle = '#000';
            mask.fillRect(0, 0, this.width, this.height);
        }
        const layers = group.layers;
        const linesOnTop = group.isPanel && this.LinesOnTop(group, frame);
        layers.forEach((child, index) => {
            if (!child.IsShown(frame))
                return;
            let mode = child.maskingMode;
            const drawn = this.pool.Take();
            if (group.isPanel && index === 0 && child instanceof MeshLayer) {
                // An outline without a fill masks as if it had one, and is seen only as its line, drawn on top.
                // Its line goes into the mask, as in the program; where it is drawn again on top, the fill alone is
                // seen here, so that the line is not laid twice.
                if (!child.hasFill)
                    mode = MM_ADD_MASK_INVIS;
                this.DrawOutline(drawn, child, frame, true, child.hasOutline);
                if (linesOnTop && child.hasOutline && mode in kUnseenMode) {
                    this.Mask(context, mask, drawn, kUnseenMode[mode], child.blendOperation);
                    const fill = this.pool.Take();
                    this.DrawOutline(fill, child, frame, true, false);
                    this.Lay(context, fill, child.blendOperation, 1, 'none');
                    this.pool.Give(fill);
                    this.pool.Give(drawn);
                    return;
                }
            } else {
                const normal = child.blendOperation === 'source-over' &&
                               (mode === MM_MASKED || mode === MM_NOTMASKED);
                if (normal)
                    this.laidOver.set(drawn, context);
                this.DrawLayer(drawn, child, frame, true);
                this.laidOver.delete(drawn);
            }
            this.Mask(context, mask, drawn, mode, child.blendOperation);
            this.pool.Give(drawn);
        });
        if (group.isPanel && layers[0].IsShown(frame) && this.LinesOnTop(group, frame))
            this.DrawOutline(context, layers[0], frame, false, layers[0].hasOutline);
        this.pool.Give(mask);
    };

    // A panel whose outline lies wholly outside the canvas, and a margin of 16 pixels, shows nothing.
    Renderer.prototype.IsOffScreen = function (outline, frame) {
        const kMargin = 16;
        const matrix = outline.FullTransform(this.doc, frame);
        const points = outline.edges.flat().map((p) => this.Project(matrix, p[0], p[1]));
        const xs = points.map((p) => p[0]), ys = points.map((p) => p[1]);
        return points.length > 0 && (Math.min(...xs) > this.width - 1 + kMargin || Math.max(...xs) < -kMargin ||
                                     Math.min(...ys) > this.height - 1 + kMargin || Math.max(...ys) < -kMargin);
    };

    // Whether everything in the panel is masked, so that the outline's line is drawn once more above it. An outline
    // that masks unseen is not seen there either.
    Renderer.prototype.LinesOnTop = function (group) {
        const unseen = [MM_ADD_MASK_INVIS, MM_SUB_MASK_INVIS, MM_CLEAR_ADD_MASK_INVIS];
        return !unseen.includes(group.layers[0].maskingMode) &&
               group.layers.slice(1).every((child) => child.maskingMode === MM_MASKED);
    };

    Renderer.prototype.Mask = function (context, mask, drawn, mode, operation) {
        const additive = mode === MM_ADD_MASK || mode === MM_ADD_MASK_INVIS || mode === MM_CLEAR_ADD_MASK ||
                         mode === MM_CLEAR_ADD_MASK_INVIS;
        if (mode === MM_CLEAR_ADD_MASK || mode === MM_CLEAR_ADD_MASK_INVIS)
            mask.clearRect(0, 0, this.width, this.height);
        if (additive) {
            mask.globalCompositeOperation = 'lighter';
            mask.drawImage(drawn.canvas, 0, 0);
        } else if (mode === MM_SUB_MASK || mode === MM_SUB_MASK_INVIS) {
            mask.globalCompositeOperation = 'destination-out';
            mask.drawImage(drawn.canvas, 0, 0);
        } else if (mode === MM_MASKED) {
            drawn.globalCompositeOperation = 'destination-in';
            drawn.drawImage(mask.canvas, 0, 0);
            drawn.globalCompositeOperation = 'source-over';
        }
        mask.globalCompositeOperation = 'source-over';
        if (mode === MM_ADD_MASK_INVIS || mode === MM_SUB_MASK_INVIS || mode === MM_CLEAR_ADD_MASK_INVIS)
            return;
        if (mode === MM_MASKED && operation !== 'source-over')
            this.LayInsideCoverage(context, drawn, operation);
        else
            this.Lay(context, drawn, operation, 1, 'none');
    };

    // The switch shows one child; before a key with a transition it changes to the next child by that transition.
    Renderer.prototype.DrawSwitch = function (context, layer, frame) {
        const channel = layer.switchValue;
        const layerFrame = layer.LayerFrame(frame);
        const shown = layer.ChildNamed(channel.Value(layerFrame));
        const key = channel.Count() > 0 ? channel.Closest(layerFrame) : -1;
        const transition = key >= 0 && key + 1 < channel.Count() ? channel.interp[key] : null;
        const nextFrame = transition ? channel.when[key + 1] : 0;
        if (!transition || transition.mode < 100 || transition.hold <= 0 || layerFrame < nextFrame - transition.hold ||
            channel.when[key] > layerFrame) {
            if (shown)
                this.DrawLayer(context, shown, frame);
            return;
        }
        const progress = 1 - (nextFrame - layerFrame) / transition.hold;
        // Only the page switch lies beneath all else: any other switch composes its transition see-through and lays
        // it over the art beneath it, which the background would otherwise cover.
        const beneathAll = layer === this.doc.layers[0];
        const seeThrough = this.doc.transparentBackground || !beneathAll;
        const next = layer.ChildNamed(channel.Value(nextFrame));
        // A child that blends with the art beneath otherwise than normally is drawn on a copy of that art, in both
        // pictures, and the composed picture takes the art's place. So is every child of a fade, which darkens or
        // lightens the art with the children, as a page's fade does, and not by how dark the background is.
        const blends = (child) => child && child.blendOperation !== 'source-over';
        const fades = transition.mode === 101 || transition.mode === 102;
        let beneath = !beneathAll && (blends(shown) || blends(next) || fades) ? context : null;
        // In a panel the context holds nothing of the panel's art: a fade takes that art from the canvas that the
        // panel lays this one on. Blending children still blend only on this canvas, so as normal ones there.
        const under = beneath && fades ? this.laidOver.get(context) : undefined;
        if (under) {
            beneath = this.pool.Take();
            beneath.drawImage(under.canvas, 0, 0);
            beneath.drawImage(context.canvas, 0, 0);
        }
        const unblended = Boolean(under);
        // The incoming child is drawn as it looks at its key, with the camera of that frame.
        const outgoing = this.DrawOnBackground(shown, frame, this.doc.camera, seeThrough, beneath, unblended);
        const keyFrame = nextFrame - layer.TotalTimingOffset();
        const incoming = this.DrawOnBackground(next, keyFrame, CameraMatrix(this.doc, keyFrame), seeThrough, beneath,
                                               unblended);
        if (under)
            this.pool.Give(beneath);
        const composed = beneathAll ? context : this.pool.Take();
        this.Transition(composed, transition.mode, progress, outgoing, incoming, seeThrough);
        if (!beneathAll) {
            this.Lay(context, composed, beneath ? 'copy' : 'source-over', 1, 'none');
            this.pool.Give(composed);
        }
        this.pool.Give(outgoing);
        this.pool.Give(incoming);
    };

    // A see-through transition keeps its children see-through, as every frame of a see-through story is. With
    // `beneath`, the layer is drawn on a copy of it.
    Renderer.prototype.DrawOnBackground = function (layer, frame, camera, seeThrough, beneath, unblended) {
        const target = this.pool.Take();
        if (beneath)
            target.drawImage(beneath.canvas, 0, 0);
        const saved = this.doc.camera;
        this.doc.camera = camera;
        if (layer)
            this.DrawLayer(target, layer, frame, unblended);
        this.doc.camera = saved;
        if (!seeThrough)
            this.PaintBackgroundBeneath(target);
        return target;
    };

    Renderer.prototype.Transition = function (context, id, p, outgoing, incoming, seeThrough) {
        const w = this.width, h = this.height;
        const copy = (source) => context.drawImage(source.canvas, 0, 0);
        context.save();
        context.setTransform(1, 0, 0, 1, 0, 0);
        switch (id) {
            case 100:  // crossfade
                if (seeThrough) {
                    // Adding the two faded pages mixes their coverage as well as their colours.
                    const weight = Math.round(p * 255) / 255;
                    const mixed = this.pool.Take();
                    mixed.globalAlpha = 1 - weight;
                    mixed.drawImage(outgoing.canvas, 0, 0);
                    mixed.globalCompositeOperation = 'lighter';
                    mixed.globalAlpha = weight;
                    mixed.drawImage(incoming.canvas, 0, 0);
                    copy(mixed);
                    this.pool.Give(mixed);
                    break;
                }
                copy(outgoing);
                context.globalAlpha = Math.round(p * 255) / 255;
                copy(incoming);
                break;
            case 101:  // fade to black
            case 102: {  // fade to white
                const s = p < 0.5 ? p : 1 - p;
                const shown = p < 0.5 ? outgoing : incoming;
                const amount = Math.min(1, (2 * s) * (2 * s));
                if (this.ShiftLightness(context, shown, Math.round((id === 101 ? -amount : amount) * 255), seeThrough))
                    break;
                copy(shown);
                context.globalAlpha = amount;
                context.fillStyle = id === 101 ? '#000' : '#fff';
                context.fillRect(0, 0, w, h);
                break;
            }
            case 103: {  // horizontal wipe, from the right
                copy(outgoing);
                const left = Math.round((1 - w) * p + (w - 1));
                context.clearRect(left, 0, w - left, h);  // the incoming part takes the place of the outgoing one
                context.drawImage(incoming.canvas, left, 0, w - left, h, left, 0, w - left, h);
                break;
            }
            case 104: {  // vertical wipe, from the bottom
                copy(outgoing);
                const top = Math.round((1 - h) * p + (h - 1));
                context.clearRect(0, top, w, h - top);
                context.drawImage(incoming.canvas, 0, top, w, h - top, 0, top, w, h - top);
                break;
            }
            case 105: {  // iris wipe
                const s = p < 0.5 ? p : 1 - p;
                copy(p < 0.5 ? outgoing : incoming);
                context.fillStyle = '#000';
                context.beginPath();
                context.rect(0, 0, w, h);
                const radius = Math.max(0, 1 - 2 * s) * h / 2;
                context.moveTo(w / 2 + radius, h / 2);
                context.arc(w / 2, h / 2, radius, 0, 2 * Math.PI, true);
                context.fill('evenodd');
                break;
            }
            case 106:  // crumble
                if (this.CrumbleByTone(context, outgoing, incoming, p, seeThrough))
                    break;
                copy(outgoing);
                this.Crumble(context, incoming, p);
                break;
            default:  // an unknown transition holds the outgoing page until the key
                copy(outgoing);
        }
        context.restore();
    };

    // The pixels of pages, or null where the browser keeps them from the page, as it may for pictures of a page
    // opened from a file. The transitions below then fall back on what compositing alone can draw.
    function PixelsOf(page) {
        try {
            return page.getImageData(0, 0, page.canvas.width, page.canvas.height);
        } catch (error) {
            return null;
        }
    }

    // The pixels, drawn over the context as they are.
    Renderer.prototype.DrawPixels = function (context, pixels) {
        const sheet = this.pool.Take();
        sheet.putImageData(pixels, 0, 0);
        context.drawImage(sheet.canvas, 0, 0);
        this.pool.Give(sheet);
    };

    // A colour's hue, saturation and lightness, each rounded to a byte, as the program holds them when it fades.
    function ByteHsl(r, g, b) {
        if (r === g && g === b)
            return [0, 0, r];
        const red = r / 255, green = g / 255, blue = b / 255;
        const high = Math.max(red, green, blue), low = Math.min(red, green, blue);
        const lightness = (high + low) / 2;
        const saturation = (high - low) / (lightness < 0.5 ? high + low : 2 - high - low);
        const shortfall = (channel) => (high - channel) / (high - low);
        let sextants;  // from 0 to 6, one for each sixth of the colour wheel
        if (red === high)
            sextants = green === low ? 5 + shortfall(blue) : 1 - shortfall(green);
        else if (green === high)
            sextants = blue === low ? 1 + shortfall(red) : 3 - shortfall(blue);
        else
            sextants = red === low ? 3 + shortfall(green) : 5 - shortfall(red);
        const hue = RoundToByte(sextants / 6 * 255);
        return [hue === 255 ? 0 : hue, RoundToByte(saturation * 255), RoundToByte(lightness * 255)];
    }

    function RoundToByte(value) {
        return Math.min(255, Math.max(0, Math.floor(value + 0.5)));
    }

    function RgbOfByteHsl(h, s, l) {
        if (l === 0 || l === 255)
            return [l, l, l];
        const lightness = l / 255, saturation = s / 255;
        const high = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
        const low = 2 * lightness - high;
        const sextants = (h === 255 ? 0 : h) / 255 * 6;
        const sextant = Math.floor(sextants);
        const step = (high - low) * (sextants - sextant);
        const rising = low + step, falling = high - step;
        const channels = [[high, rising, low], [falling, high, low], [low, high, rising], [low, falling, high],
                          [rising, low, high], [high, low, falling]][Math.min(sextant, 5)];
        return channels.map((channel) => RoundToByte(channel * 255));
    }

    // The colour with its lightness moved by `shift`.
    function ShiftedLightness(r, g, b, shift) {
        const [h, s, l] = ByteHsl(r, g, b);
        return RgbOfByteHsl(h, s, Math.min(255, Math.max(0, l + shift)));
    }

    // The least cover, from `cover` to 255, with which a colour over the background `under` shows `faded`, as the
    // program finds it: each channel is the faded one less what the background adds beneath it.
    function CoverToShow(faded, under, cover) {
        let least = cover;
        for (let c = 0; c < 3; ++c) {
            const f = faded[c], b = under[c];
            if (f < b)
                least = Math.max(least, Math.floor((255 * (b - f) + b - 1) / b));
            else if (f > b)
                least = Math.max(least, Math.floor((255 * (f - b) + 254 - b) / (255 - b)));
        }
        return Math.min(least, 255);
    }

    // The page drawn with the lightness of every visible pixel moved by `shift`, from -255 to 255, as the program
    // fades to black or white. A see-through page's pixels fade as they show over the background, and take the cover
    // they need to show it there, so that its clear pixels fade as an opaque page's background does. False when the
    // page's pixels cannot be had.
    Renderer.prototype.ShiftLightness = function (context, page, shift, seeThrough) {
        const pixels = PixelsOf(page);
        if (!pixels)
            return false;
        const under = seeThrough ? this.doc.backBytes : null;
        // The straight colour and cover with which a pixel of cover `a` and straight colour r, g, b fades as it
        // shows over the background.
        const fadeOver = (r, g, b, a) => {
            const over = [r, g, b].map((value, c) => Math.min(255, MulAlpha(a, value) + MulAlpha(255 - a, under[c])));
            const faded = ShiftedLightness(over[0], over[1], over[2], shift);
            const cover = CoverToShow(faded, under, a);
            const straight = faded.map((value, c) => {
                const covered = Clamp(value - MulAlpha(255 - cover, under[c]), 0, cover);
                return cover === 0 ? 0 : Math.min(255, Math.floor((255 * covered + cover / 2) / cover));
            });
            return [straight[0], straight[1], straight[2], cover];
        };
        // Every clear pixel shows the background alone, so they all become what it fades to.
        const clear = under ? fadeOver(0, 0, 0, 0) : null;
        const d = pixels.data;
        for (let i = 0; i < d.length; i += 4) {
            const a = d[i + 3];
            if (a === 255 || (a !== 0 && !under))
                d.set(ShiftedLightness(d[i], d[i + 1], d[i + 2], shift), i);
            else if (under)
                d.set(a === 0 ? clear : fadeOver(d[i], d[i + 1], d[i + 2], a), i);
        }
        this.DrawPixels(context, pixels);
        return true;
    };

    // As the program crumbles: the incoming page takes the place of the outgoing one's pixels of middle tones, in a
    // band of greys that widens to take in all of them. A see-through page's pixels have the tone that they show over
    // the background, as on an opaque page. False when the pages' pixels cannot be had.
    Renderer.prototype.CrumbleByTone = function (context, outgoing, incoming, p, seeThrough) {
        const from = PixelsOf(outgoing), to = PixelsOf(incoming);
        if (!from || !to)
            return false;
        const low = Math.round(128 - 128 * p), high = Math.round(128 + 127 * p);
        const background = seeThrough ? this.doc.backTone : 0;
        const d = from.data, e = to.data;
        for (let i = 0; i < d.length; i += 4) {
            const a = d[i + 3];
            const covered = Math.round((d[i] + d[i + 1] + d[i + 2]) * a / 255);
            const gray = Math.floor((covered + Math.round(background * (255 - a) / 255)) / 3);
            if (gray > low && gray < high) {
                d[i] = e[i];
                d[i + 1] = e[i + 1];
                d[i + 2] = e[i + 2];
                d[i + 3] = e[i + 3];
            }
        }
        this.DrawPixels(context, from);
        return true;
    };

    // Without the pages' pixels, the incoming page shows through in squares, more of them as the transition goes on.
    Renderer.prototype.Crumble = function (context, incoming, p) {
        const side = Math.max(4, Math.round(this.height / 24));
        const columns = Math.ceil(this.width / side), rows = Math.ceil(this.height / side);
        for (let row = 0; row < rows; ++row) {
            for (let column = 0; column < columns; ++column) {
                const hash = Math.sin(row * 12.9898 + column * 78.233) * 43758.5453;
                if (hash - Math.floor(hash) < p)
                    context.drawImage(incoming.canvas, column * side, row * side, side, side, column * side,
                                      row * side, side, side);
            }
        }
    };

    // The topmost layer with a click action under a point of the canvas.
    Renderer.prototype.ClickableAt = function (x, y, frame) {
        let found = null;
        const visit = (layers) => {
            for (const layer of layers) {
                if (!layer.IsShown(frame))
                    continue;
                if (layer instanceof SwitchLayer) {
                    const child = layer.ChildNamed(layer.switchValue.Value(layer.LayerFrame(frame)));
                    if (child && child.clickAction && this.Covers(child, x, y, frame))
                        found = child;
                    if (child)
                        visit(child.layers);
                    continue;
                }
                if (layer.clickAction && this.Covers(layer, x, y, frame))
                    found = layer;
                // What a panel masks can be clicked only inside the panel, and what another group masks only where
                // its mask is open.
                const outside = layer instanceof GroupLayer && layer.isPanel &&
                                !this.Covers(layer.layers[0], x, y, frame);
                if (layer instanceof GroupLayer && !layer.isPanel && layer.groupMask !== GROUP_MASK_NONE)
                    visit(this.SeenThroughMask(layer, x, y, frame));
                else
                    visit(outside ? layer.layers.filter((child) => child.maskingMode !== MM_MASKED) : layer.layers);
            }
        };
        visit(this.doc.layers);
        return found;
    };

    // The children of a masking group that are seen at a point of the canvas: the mask is followed through them in
    // drawing order, as it is made, and a masked child is seen only where it is open when the child is drawn.
    Renderer.prototype.SeenThroughMask = function (group, x, y, frame) {
        let open = group.groupMask === GROUP_MASK_SHOW_ALL;
        const seen = [];
        for (const child of group.layers) {
            if (!child.IsShown(frame))
                continue;
            const mode = child.maskingMode;
            if (mode === MM_CLEAR_ADD_MASK || mode === MM_CLEAR_ADD_MASK_INVIS)
                open = this.Covers(child, x, y, frame);
            else if (mode === MM_ADD_MASK || mode === MM_ADD_MASK_INVIS)
                open = open || this.Covers(child, x, y, frame);
            else if (mode === MM_SUB_MASK || mode === MM_SUB_MASK_INVIS)
                open = open && !this.Covers(child, x, y, frame);
            const unseen = mode === MM_ADD_MASK_INVIS || mode === MM_SUB_MASK_INVIS || mode === MM_CLEAR_ADD_MASK_INVIS;
            if (!unseen && (mode !== MM_MASKED || open))
                seen.push(child);
        }
        return seen;
    };

    Renderer.prototype.Covers = function (layer, x, y, frame) {
        if (layer instanceof ImageLayer && layer.clickShapes.length > 0) {
            const matrix = layer.FullTransform(this.doc, frame);
            return layer.clickShapes.some((shape) => this.InOutline(matrix, shape, x, y));
        }
        if (layer instanceof ImageLayer) {
            const picture = layer.PictureAt(frame);
            const matrix = layer.FullTransform(this.doc, frame).Translate(picture.x, picture.y, 0);
            const w = picture.width / 2, h = picture.height / 2;
            return InPolygons([this.ProjectInFront(matrix, [[-w, h], [w, h], [w, -h], [-w, -h]])], x, y);
        }
        if (layer instanceof MeshLayer)
            return this.InOutline(layer.FullTransform(this.doc, frame), layer, x, y);
        if (layer instanceof GroupLayer && layer.isPanel && layer.layers[0].IsShown(frame))
            return this.Covers(layer.layers[0], x, y, frame);
        return layer.layers.some((child) => child.IsShown(frame) && this.Covers(child, x, y, frame));
    };

    // Whether a point of the canvas lies inside an outline's fill, seen through the matrix.
    Renderer.prototype.InOutline = function (matrix, outline, x, y) {
        const project = (points) => points.map((p) => this.Project(matrix, p[0], p[1]));
        return InPolygons(this.OutlineInFront(matrix, outline) || outline.along.map(project), x, y);
    };

    // The outline of the part of a flat polygon that lies in front of the eye, in canvas pixels: a picture turned
    // across the eye is drawn only there, and projected whole, the corners behind the eye would spread its outline
    // over the frame.
    Renderer.prototype.ProjectInFront = function (matrix, points) {
        const near = 2 * kEpsilon;  // the drawing keeps what lies beyond kEpsilon
        const spots = points.map((p) => matrix.Apply(p[0], p[1], 0));
        const kept = [];
        spots.forEach((spot, index) => {
            const next = spots[(index + 1) % spots.length];
            if (spot[3] >= near)
                kept.push(spot);
            if ((spot[3] >= near) !== (next[3] >= near)) {
                const t = (near - spot[3]) / (next[3] - spot[3]);
                kept.push(spot.map((value, axis) => Lerp(t, value, next[axis])));
            }
        });
        return kept.map((p) => this.ToPixels([p[0] / p[3], p[1] / p[3]]));
    };

    // Whether a point lies inside closed polygons as the program fills them: where an odd number of them overlap, so
    // that a polygon within another is a hole in it.
    function InPolygons(polygons, x, y) {
        let inside = false;
        for (const points of polygons) {
            for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
                const [xi, yi] = points[i], [xj, yj] = points[j];
                if ((yi > y) !== (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                    inside = !inside;
            }
        }
        return inside;
    }

    // ------------------------------------------------------------------------------------------------------------
    // Sound

    function Sound(sources, looping) {
        this.audio = null;
        if (!sources || typeof Audio === 'undefined')
            return;
        const probe = new Audio();
        const playable = sources.find((source) => probe.canPlayType(source.type) !== '');
        if (!playable)
            return;
        this.audio = probe;
        this.audio.preload = 'auto';
        this.audio.loop = looping;
        this.audio.src = playable.src;
    }

    Sound.prototype.Play = function (seconds) {
        const audio = this.audio;
        if (!audio)
            return;
        if (seconds !== null && Number.isFinite(audio.duration) && seconds >= audio.duration) {
            audio.pause();
            return;
        }
        if (seconds !== null && Math.abs(audio.currentTime - seconds) > 0.15)
            audio.currentTime = Math.max(0, seconds);
        if (audio.paused) {
            // A browser may refuse to start sound before the reader has touched the page; it then stays quiet.
            const started = audio.play();
            if (started && started.catch)
                started.catch(() => {});
        }
    };

    Sound.prototype.Pause = function () {
        if (this.audio && !this.audio.paused)
            this.audio.pause();
    };

    Sound.prototype.SetMuted = function (muted) {
        if (this.audio)
            this.audio.muted = muted;
    };

    // ------------------------------------------------------------------------------------------------------------
    // The view: a canvas that plays a document

    const kSafeAddress = /^(https?:\/\/|mailto:)/i;
    const kLargestCanvasSide = 2560;

    function VexoView(canvasID) {
        this.canvas = document.getElementById(canvasID);
        if (!this.canvas)
            throw new Error('There is no canvas "' + canvasID + '".');
        this.context = this.canvas.getContext('2d');
        this.doc = null;
        this.frame = 0;
        this.playing = false;
        this.muted = false;
        this.pausedAtPoint = false;
        this.ready = false;
        this.listeners = [];
        this.images = [];
        this.frameRequest = 0;
        this.clockStart = 0;
        this.clockFrame = 0;
        this.canvas.addEventListener('pointerup', (event) => this.OnPointer(event));
        this.canvas.addEventListener('keydown', (event) => this.OnKey(event));
    }

    VexoView.prototype.LoadImage = function (address) {
        const image = new Image();
        image.decoding = 'async';
        image.addEventListener('load', () => this.OnImageLoaded());
        image.addEventListener('error', () => {
            Warn('The picture "' + address + '" is missing.');
            this.OnImageLoaded();
        });
        if (IsInsideFolder(address))
            image.src = address;
        this.images.push(image);
        return image;
    };

    VexoView.prototype.OnImageLoaded = function () {
        if (!this.playing)
            this.Draw();
        this.NoticeReady();
    };

    // `ready` is set once the canvas shows every picture.
    VexoView.prototype.NoticeReady = function () {
        if (this.ready || !this.IsReady())
            return;
        this.ready = true;
        this.Notify('ready');
    };

    // True once every picture has loaded or failed.
    VexoView.prototype.IsReady = function () {
        return !!this.doc && this.images.every((image) => image.complete || !image.src);
    };

    VexoView.prototype.SetDocument = function (doc) {
        this.doc = doc;
        // The canvas has as many pixels as the screen shows, within reason; the page lays it out at the story's size.
        const fitting = kLargestCanvasSide / Math.max(doc.width, doc.height);
        const density = Clamp(Math.min(window.devicePixelRatio || 1, fitting), 1, 3);
        this.canvas.width = Math.round(doc.width * density);
        this.canvas.height = Math.round(doc.height * density);
        this.canvas.style.width = doc.fullScreen ? '' : doc.width + 'px';
        (this.canvas.parentElement || this.canvas).style.setProperty('--pv-aspect', String(doc.width / doc.height));
        this.pool = new CanvasPool(this.canvas.width, this.canvas.height);
        doc.ForEachLayer((layer) => {
            if (!(layer instanceof ImageLayer))
                return;
            layer.image = this.LoadImage(layer.Source(doc, this.canvas.height));
            for (const picture of layer.framePictures)
                picture.image = this.LoadImage(picture.src);
        });
        this.renderer = new Renderer(doc, this.pool);
        this.pages = doc.Pages();
        this.pausePoints = doc.PausePoints();
        this.soundtrack = new Sound(doc.soundtrack, false);
        this.background = new Sound(doc.backgroundAudio, true);
        this.frame = doc.startFrame;
        this.ResetDelayedLayers();
        if (doc.fullScreen)
            document.documentElement.classList.add('PVFullScreen');
        this.Draw();
        this.NoticeReady();
    };

    VexoView.prototype.ResetDelayedLayers = function () {
        this.doc.ForEachLayer((layer) => {
            if (layer.delayed)
                layer.timingOffset = kDelayedTimingOffset;
        });
    };

    VexoView.prototype.AddListener = function (listener) {
        this.listeners.push(listener);
    };

    VexoView.prototype.Notify = function (what) {
        for (const listener of this.listeners)
            listener(what, this);
    };

    VexoView.prototype.Draw = function () {
        if (this.doc)
            this.renderer.DrawFrame(this.context, this.frame);
    };

    VexoView.prototype.PageIndexAt = function (frame) {
        for (let i = this.pages.length - 1; i >= 0; --i) {
            if (frame >= this.pages[i].start)
                return i;
        }
        return 0;
    };

    VexoView.prototype.CurrentPage = function () {
        return this.pages[this.PageIndexAt(this.frame)];
    };

    // The last frame of a page before its transition into the next one begins.
    VexoView.prototype.PageLastFrame = function (index) {
        const page = this.pages[index];
        const pageSwitch = this.doc.PageSwitch();
        if (pageSwitch && page.key >= 0 && index + 1 < this.pages.length) {
            const interp = pageSwitch.switchValue.interp[page.key];
            if (interp.mode >= 100 && interp.hold > 0)
                return Math.max(page.start, page.end - interp.hold - 1);
        }
        return page.end - 1;
    };

    VexoView.prototype.SeekFrame = function (frame) {
        const doc = this.doc;
        this.frame = Clamp(Math.round(frame), doc.startFrame, doc.endFrame);
        this.clockStart = performance.now();
        this.clockFrame = this.frame;
        this.pausedAtPoint = false;
        this.Draw();
        if (this.playing)
            this.SyncSound();
        this.Notify('frame');
    };

    VexoView.prototype.GoToPage = function (index) {
        index = Clamp(index, 0, this.pages.length - 1);
        this.ResetDelayedLayers();
        this.SeekFrame(this.pages[index].start);
        this.Notify('page');
    };

    VexoView.prototype.NextPage = function () {
        const index = this.PageIndexAt(this.frame);
        if (index + 1 < this.pages.length)
            this.GoToPage(index + 1);
    };

    VexoView.prototype.PreviousPage = function () {
        const index = this.PageIndexAt(this.frame);
        // Back to the page's start first, as a player of music does.
        this.GoToPage(this.frame > this.pages[index].start + this.doc.fps / 2 ? index : index - 1);
    };

    VexoView.prototype.Play = function () {
        if (!this.doc || this.playing)
            return;
        if (this.frame >= this.doc.endFrame)
            this.frame = this.doc.startFrame;
        this.playing = true;
        this.pausedAtPoint = false;
        this.clockStart = performance.now();
        this.clockFrame = this.frame;
        this.SyncSound();
        this.frameRequest = requestAnimationFrame(() => this.Tick());
        this.Notify('play');
    };

    VexoView.prototype.Pause = function () {
        if (!this.playing)
            return;
        this.playing = false;
        cancelAnimationFrame(this.frameRequest);
        this.soundtrack.Pause();
        this.background.Pause();
        this.Notify('pause');
    };

    VexoView.prototype.TogglePlay = function () {
        if (this.playing)
            this.Pause();
        else
            this.Play();
    };

    VexoView.prototype.SetMuted = function (muted) {
        this.muted = muted;
        this.soundtrack.SetMuted(muted);
        this.background.SetMuted(muted);
        this.Notify('mute');
    };

    VexoView.prototype.SyncSound = function () {
        this.soundtrack.Play((this.frame - this.doc.startFrame) / this.doc.fps);
        this.background.Play(null);
    };

    // Plays by the clock, and stops where the story says: at pause points and at the ends of pages.
    VexoView.prototype.Tick = function () {
        if (!this.playing)
            return;
        const doc = this.doc;
        const due = this.clockFrame + Math.floor((performance.now() - this.clockStart) / 1000 * doc.fps);
        let frame = this.frame;
        while (frame < due) {
            const stop = this.StopAfter(frame);
            if (stop === 'pause')
                break;
            if (typeof stop === 'number') {
                this.ResetDelayedLayers();
                this.frame = stop;
                this.clockStart = performance.now();
                this.clockFrame = stop;
                this.SyncSound();
                this.Draw();
                this.Notify('frame');
                this.frameRequest = requestAnimationFrame(() => this.Tick());
                return;
            }
            ++frame;
            if (this.pausePoints.includes(frame)) {
                this.frame = frame;
                this.Draw();
                this.pausedAtPoint = true;
                this.Pause();
                this.Notify('frame');
                return;
            }
        }
        if (frame !== this.frame) {
            this.frame = frame;
            this.Draw();
            this.Notify('frame');
        }
        if (this.StopAfter(this.frame) === 'pause') {
            this.pausedAtPoint = this.frame < doc.endFrame;
            this.Pause();
            return;
        }
        this.frameRequest = requestAnimationFrame(() => this.Tick());
    };

    // What follows a frame: nothing (null), a stop ('pause') or a jump to another frame.
    VexoView.prototype.StopAfter = function (frame) {
        const page = this.pages[this.PageIndexAt(frame)];
        const jumps = {2: page.start, 3: this.doc.startFrame};  // loop the page, or start the story again
        const jump = Object.prototype.hasOwnProperty.call(jumps, page.ending) ? jumps[page.ending] : null;
        if (frame >= this.doc.endFrame)
            return jump === null ? 'pause' : jump;
        if (frame !== this.PageLastFrame(this.PageIndexAt(frame)))
            return null;
        return page.ending === 1 ? 'pause' : jump;
    };

    // Past a pause point, or past the end of a page that pauses.
    VexoView.prototype.GoOn = function () {
        if (!this.doc || this.playing)
            return;
        const index = this.PageIndexAt(this.frame);
        const atPausingEnd = this.frame === this.PageLastFrame(index) && this.pages[index].ending === 1;
        if (atPausingEnd && index + 1 < this.pages.length) {
            this.frame += 1;
        }
        this.Play();
    };

    VexoView.prototype.OnPointer = function (event) {
        if (!this.doc || event.button > 0)
            return;
        const box = this.canvas.getBoundingClientRect();
        const x = (event.clientX - box.left) * this.canvas.width / box.width;
        const y = (event.clientY - box.top) * this.canvas.height / box.height;
        const layer = this.renderer.ClickableAt(x, y, this.frame);
        if (layer)
            this.RunAction(layer.clickAction, layer.clickInNewWindow);
        else if (!this.playing)
            this.GoOn();
    };

    VexoView.prototype.OnKey = function (event) {
        const keys = {' ': () => this.TogglePlay(), 'ArrowRight': () => this.NextPage(),
                      'ArrowLeft': () => this.PreviousPage(), 'm': () => this.SetMuted(!this.muted),
                      'Enter': () => this.GoOn()};
        const action = keys[event.key];
        if (action) {
            event.preventDefault();
            action();
        }
    };

    // A click action: a web or mail address, a frame, a page, a delayed layer to start, or the sound.
    VexoView.prototype.RunAction = function (action, newWindow) {
        const [verb, ...rest] = action.split(':');
        const argument = rest.join(':');
        switch (verb.toLowerCase()) {
            case 'frame':
                if (argument === 'next')
                    return this.GoOn();
                if (/^-?\d+$/.test(argument.trim())) {
                    this.SeekFrame(Number(argument));
                    return this.Play();
                }
                return Warn('The action "' + action + '" names no frame.');
            case 'scene': {
                if (argument === 'next')
                    return this.NextPage();
                if (argument === 'prev')
                    return this.PreviousPage();
                const index = this.pages.findIndex((page) => page.name === argument);
                return index >= 0 ? this.GoToPage(index) : Warn('There is no page "' + argument + '".');
            }
            case 'trigger':
                return this.Trigger(argument);
            case 'audio':
                return argument === 'mute' ? this.SetMuted(!this.muted) : undefined;
        }
        // Only addresses of the web and of mail are followed: a script or a local file could do harm.
        if (!kSafeAddress.test(action))
            return Warn('The action "' + action + '" is not followed.');
        if (newWindow)
            window.open(action, '_blank', 'noopener');
        else
            window.location.assign(action);
    };

    // Starts the animation of the delayed layers of that name from the current frame.
    VexoView.prototype.Trigger = function (name) {
        this.doc.ForEachLayer((layer) => {
            if (layer.name === name && layer.delayed)
                layer.timingOffset = -this.frame - (layer.parent ? layer.parent.TotalTimingOffset() : 0);
        });
        this.Draw();
        if (!this.playing)
            this.Play();
    };

    // ------------------------------------------------------------------------------------------------------------
    // The controls under the canvas

    function CreateVexoPlaybackControls(projectName, view) {
        const canvas = view.canvas;
        const holder = canvas.parentElement || document.body;
        holder.classList.add('PVPlayer');
        canvas.tabIndex = 0;
        canvas.setAttribute('aria-label', 'Story');
        const bar = document.createElement('div');
        bar.className = 'PVControls';
        bar.id = projectName + '_controls';
        const button = (name, label, action) => {
            const element = document.createElement('button');
            element.type = 'button';
            element.className = 'PVButton PV' + name;
            element.title = label;
            element.setAttribute('aria-label', label);
            element.addEventListener('click', (event) => {
                event.preventDefault();
                action();
                canvas.focus({preventScroll: true});
            });
            bar.appendChild(element);
            return element;
        };
        button('Previous', 'Previous page', () => view.PreviousPage());
        const play = button('Play', 'Play', () => (view.playing ? view.Pause() : view.GoOn()));
        button('Next', 'Next page', () => view.NextPage());
        const page = document.createElement('span');
        page.className = 'PVPageNumber';
        bar.appendChild(page);
        const mute = button('Sound', 'Mute', () => view.SetMuted(!view.muted));
        holder.appendChild(bar);

        const update = () => {
            play.className = 'PVButton ' + (view.playing ? 'PVPause' : 'PVPlay');
            play.title = view.playing ? 'Pause' : 'Play';
            play.setAttribute('aria-label', play.title);
            mute.className = 'PVButton ' + (view.muted ? 'PVMuted' : 'PVSound');
            mute.title = view.muted ? 'Sound on' : 'Mute';
            mute.setAttribute('aria-label', mute.title);
            page.textContent = view.pages ? (view.PageIndexAt(view.frame) + 1) + ' / ' + view.pages.length : '';
        };
        view.AddListener(update);
        update();
        document.addEventListener('keydown', (event) => {
            if (event.target === document.body)
                view.OnKey(event);
        });

        const seek = new URLSearchParams(window.location.search).get('frame');
        if (seek !== null && /^-?\d+$/.test(seek))
            view.SeekFrame(Number(seek));
        else if (view.doc && view.doc.autoPlay)
            view.Play();
        qk.views.push(view);
        return bar;
    }

    // ------------------------------------------------------------------------------------------------------------

    const qk = {
        views: [],
        AddLoadEvent: function (handler) {
            if (document.readyState === 'complete')
                handler();
            else
                window.addEventListener('load', handler);
        },
        Unserialize: Unserialize,
    };

    window.qk = qk;
    window.VexoView = VexoView;
    window.CreateVexoPlaybackControls = CreateVexoPlaybackControls;
})();
