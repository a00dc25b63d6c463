// Draws the frames of the rendering benchmark's scene with Skia's CPU rasterizer, as the baseline of
// OneThreadOverSkia, and prints the best time of a round of all the frames in seconds.
//
//   node skia_shapes.js PACKAGE_FOLDER SHAPES_FILE ROUNDS [PICTURE]
//
// PACKAGE_FOLDER holds node_modules/@napi-rs/canvas. The shapes file is little-endian float32: the width, the
// height, the number of frames and of shapes a frame, then for each shape its start point and its eight cubic
// curves, three points each. PICTURE, when given, receives the last frame as a PNG file.

'use strict';
const fs = require('fs');
const path = require('path');

const [packageFolder, shapesFile, roundsText, picture] = process.argv.slice(2);
const { createCanvas } = require(path.join(path.resolve(packageFolder), 'node_modules', '@napi-rs', 'canvas'));

const data = fs.readFileSync(shapesFile);
const values = new Float32Array(data.buffer, data.byteOffset, data.byteLength / 4);
const [width, height, frames, shapesPerFrame] = values.subarray(0, 4);
const kCurves = 8;
const kValuesPerShape = 2 + kCurves * 6;

const canvas = createCanvas(width, height);
const context = canvas.getContext('2d');
const fill = 'rgba(200, 90, 40, ' + 150 / 255 + ')';

function drawFrame(frame) {
    context.fillStyle = 'white';
    context.fillRect(0, 0, width, height);
    context.lineWidth = 3;
    context.strokeStyle = 'black';
    context.fillStyle = fill;
    let at = 4 + frame * shapesPerFrame * kValuesPerShape;
    for (let shape = 0; shape < shapesPerFrame; ++shape, at += kValuesPerShape) {
        context.beginPath();
        context.moveTo(values[at], values[at + 1]);
        for (let curve = 0; curve < kCurves; ++curve) {
            const c = at + 2 + curve * 6;
            context.bezierCurveTo(values[c], values[c + 1], values[c + 2], values[c + 3], values[c + 4], values[c + 5]);
        }
        context.closePath();
        context.fill();
        context.stroke();
    }
    // Reading a pixel makes the canvas finish whatever it has put off.
    context.getImageData(0, 0, 1, 1);
}

let best = Infinity;
for (let round = 0; round < Number(roundsText); ++round) {
    const start = process.hrtime.bigint();
    for (let frame = 0; frame < frames; ++frame)
        drawFrame(frame);
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
}
if (picture)
    fs.writeFileSync(picture, canvas.toBuffer('image/png'));
console.log(best.toFixed(6));
