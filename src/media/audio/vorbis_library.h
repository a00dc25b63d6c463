#pragma once

// libvorbisenc, libvorbis and libogg are opened when an Ogg Vorbis file is first written, so that a job that writes
// none does not load them. Their functions are called through a table that holds them under their own names; a new
// function goes into the list.

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include "base/util/opened_libraries.h"

// clang-format off
#define PANELVIA_VORBIS_FUNCTIONS(X)                                                                                   \
    X(ogg_stream_clear) X(ogg_stream_flush) X(ogg_stream_init) X(ogg_stream_packetin) X(ogg_stream_pageout)           \
    X(vorbis_analysis) X(vorbis_analysis_blockout) X(vorbis_analysis_buffer) X(vorbis_analysis_headerout)             \
    X(vorbis_analysis_init) X(vorbis_analysis_wrote) X(vorbis_bitrate_addblock) X(vorbis_bitrate_flushpacket)        \
    X(vorbis_block_clear) X(vorbis_block_init) X(vorbis_comment_clear) X(vorbis_comment_init) X(vorbis_dsp_clear)    \
    X(vorbis_encode_init_vbr) X(vorbis_info_clear) X(vorbis_info_init)
// clang-format on

// The encoder's table. When it cannot be opened, an Ogg Vorbis file cannot be written.
PANELVIA_LIBRARY_FUNCTIONS(VorbisFunctions, PANELVIA_VORBIS_FUNCTIONS, LoadVorbisLibrary, VorbisLibrary)
