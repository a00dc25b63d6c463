#pragma once

// Small files of outside formats, for the tests and the fuzzers' seeds.

/// An SVG drawing with most kinds of element, transforms, styles and an entity.
inline constexpr const char* kDrawing = R"svg(<?xml version="1.0"?>
<!DOCTYPE svg [ <!ENTITY leaf "fill:#2a4;stroke:none"> ]>
<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400">
<rect width="400" height="400" fill="Ivory"/>
<g transform="translate(100,90) rotate(20)" fill="rgb(200, 30, 30)">
  <defs><g><rect width="50" height="50"/></g></defs>
  <ellipse rx="70" ry="45"/> <!-- <a> <rect width="99" height="99"/> -->
  <circle cx="40" cy="30" r="40" fill="#00f" opacity=".5"/>
</g>
<path d="M220 30c40-40 90 0 90 40s-30 70-60 40q-40-10-30-40t0-40z" style="&leaf;"/>
<path d='M40 250a50 30 30 1170 40A40 40 0 0 1 60 330l-20-20zm30 0h20v20h-20' fill-rule="evenodd" fill="orange"/>
<path d="M200 200A10 10 0 0 0 280 200M300 150 380 170" fill="none" stroke="navy" stroke-width="3pt"/>
<polyline points="200,260 240,380 280,260" fill="plum" stroke="#000" stroke-width="4"/>
<polygon transform="matrix(1 .2 0 1 300 280) scale(2)" points="0 0 40 0 20 40" fill-opacity="0.3"/>
<line x1="10" y1="390" x2="150" y2="360" stroke="teal" stroke-width="6"/>
<circle cx="200" cy="200" r="99" display="none"/>
</svg>)svg";

/// Illustrator art: paths of every operator, colours, groups, text and PostScript spellings.
inline constexpr const char* kArtwork =
    "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%BoundingBox: 0 0 100 200\n%%BeginProlog\n9 9 m 8 8 l 7 9 l "
    "f\n%%EndSetup\n"
    "0 0 0 1 k 1 0 0 0.5 K 3 w\n0 0 m\n100 0 L\n100 50 l\n0 50 L\n0 0 l\nb\n"
    "*u\r0.5 g\r10 10 m 20 10 l 20 20 l f\r30 10 m 40 10 l 40 20 l f\r*U\r"
    "(a 1 2 l b) Tx 0 1 0 XA 50 10 m 50 30 70 30 70 10 c 80 0 90 10 v S\n"
    "10 30 moveto 20 30 lineto 0 10 rlineto n 5 5 rmoveto 5 0 rlineto 0 5 rlineto 1 setgray fill\n";

/// A Wavefront OBJ cube, with a comment, tabs, CR LF ends and a point of two coordinates.
inline constexpr const char* kCube =
    "# A cube\r\nv -1 -1 -1\r\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n\tv\t-1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\nv 1 2\n"
    "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8";
