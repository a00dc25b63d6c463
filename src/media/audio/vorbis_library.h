#pragma once

// libvorbisenc, libvorbis and libogg are opened when an Ogg Vorbis file is first written, so that a job that writes
// none does not load them. Their functions are called through a table, under their own names: this header follows
// theirs, and a new function goes into the list.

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

// The loader names the functions itself.
#ifndef PANELVIA_VORBIS_LOADER
#define ogg_stream_clear (VorbisLibrary().ogg_stream_clear)
#define ogg_stream_flush (VorbisLibrary().ogg_stream_flush)
#define ogg_stream_init (VorbisLibrary().ogg_stream_init)
#define ogg_stream_packetin (VorbisLibrary().ogg_stream_packetin)
#define ogg_stream_pageout (VorbisLibrary().ogg_stream_pageout)
#define vorbis_analysis (VorbisLibrary().vorbis_analysis)
#define vorbis_analysis_blockout (VorbisLibrary().vorbis_analysis_blockout)
#define vorbis_analysis_buffer (VorbisLibrary().vorbis_analysis_buffer)
#define vorbis_analysis_headerout (VorbisLibrary().vorbis_analysis_headerout)
#define vorbis_analysis_init (VorbisLibrary().vorbis_analysis_init)
#define vorbis_analysis_wrote (VorbisLibrary().vorbis_analysis_wrote)
#define vorbis_bitrate_addblock (VorbisLibrary().vorbis_bitrate_addblock)
#define vorbis_bitrate_flushpacket (VorbisLibrary().vorbis_bitrate_flushpacket)
#define vorbis_block_clear (VorbisLibrary().vorbis_block_clear)
#define vorbis_block_init (VorbisLibrary().vorbis_block_init)
#define vorbis_comment_clear (VorbisLibrary().vorbis_comment_clear)
#define vorbis_comment_init (VorbisLibrary().vorbis_comment_init)
#define vorbis_dsp_clear (VorbisLibrary().vorbis_dsp_clear)
#define vorbis_encode_init_vbr (VorbisLibrary().vorbis_encode_init_vbr)
#define vorbis_info_clear (VorbisLibrary().vorbis_info_clear)
#define vorbis_info_init (VorbisLibrary().vorbis_info_init)
#endif
