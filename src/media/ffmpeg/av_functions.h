#pragma once

// FFmpeg and the hundred-odd libraries it brings are opened on first use, so that a job that reads and writes no movie
// and no compressed sound does not load them. Its functions are called through a table, under their own names: this
// header follows FFmpeg's, which it must not precede.

#include "base/util/opened_libraries.h"

// clang-format off
#define PANELVIA_AV_FUNCTIONS(X)                                                                                       \
    X(av_audio_fifo_alloc) X(av_audio_fifo_free) X(av_audio_fifo_read) X(av_audio_fifo_size) X(av_audio_fifo_write)    \
    X(av_buffer_create) X(av_channel_layout_default) X(av_d2q) X(av_dict_free) X(av_dict_set)                          \
    X(av_display_rotation_get) X(av_frame_alloc) X(av_frame_clone) X(av_frame_free) X(av_frame_get_buffer)             \
    X(av_frame_make_writable) X(av_frame_unref) X(av_freep) X(av_get_pix_fmt) X(av_guess_frame_rate)                   \
    X(av_image_copy_plane) X(av_image_get_buffer_size) X(av_interleaved_write_frame) X(av_log_set_level)               \
    X(av_new_packet) X(av_opt_set) X(av_opt_set_int) X(av_packet_alloc) X(av_packet_free) X(av_packet_rescale_ts)      \
    X(av_packet_unref) X(av_pix_fmt_desc_get) X(av_read_frame) X(av_seek_frame) X(av_set_options_string)               \
    X(av_strdup) X(av_stream_get_side_data) X(av_write_trailer) X(avcodec_alloc_context3) X(avcodec_find_decoder)      \
    X(avcodec_find_encoder_by_name) X(avcodec_flush_buffers) X(avcodec_free_context) X(avcodec_open2)                  \
    X(avcodec_parameters_copy) X(avcodec_parameters_from_context) X(avcodec_parameters_to_context)                     \
    X(avcodec_receive_frame) X(avcodec_receive_packet) X(avcodec_send_frame) X(avcodec_send_packet)                    \
    X(avformat_alloc_output_context2) X(avformat_close_input) X(avformat_find_stream_info) X(avformat_free_context)    \
    X(avformat_index_get_entry_from_timestamp) X(avformat_new_stream) X(avformat_open_input)                           \
    X(avformat_write_header) X(avio_closep) X(avio_flush) X(avio_open) X(swr_alloc_set_opts2) X(swr_build_matrix2)     \
    X(swr_convert) X(swr_free) X(swr_get_out_samples) X(swr_init) X(swr_set_matrix) X(sws_alloc_context)               \
    X(sws_freeContext) X(sws_getCoefficients) X(sws_getContext) X(sws_init_context) X(sws_scale) X(sws_scale_frame)    \
    X(sws_setColorspaceDetails)
// clang-format on

// FFmpeg's table. Each road that leads to FFmpeg loads it first.
PANELVIA_LIBRARY_FUNCTIONS(AvFunctions, PANELVIA_AV_FUNCTIONS, LoadAvLibraries, Av)

// The loader names the functions itself.
#ifndef PANELVIA_AV_LOADER
#define av_audio_fifo_alloc (Av().av_audio_fifo_alloc)
#define av_audio_fifo_free (Av().av_audio_fifo_free)
#define av_audio_fifo_read (Av().av_audio_fifo_read)
#define av_audio_fifo_size (Av().av_audio_fifo_size)
#define av_audio_fifo_write (Av().av_audio_fifo_write)
#define av_buffer_create (Av().av_buffer_create)
#define av_channel_layout_default (Av().av_channel_layout_default)
#define av_d2q (Av().av_d2q)
#define av_dict_free (Av().av_dict_free)
#define av_dict_set (Av().av_dict_set)
#define av_display_rotation_get (Av().av_display_rotation_get)
#define av_frame_alloc (Av().av_frame_alloc)
#define av_frame_clone (Av().av_frame_clone)
#define av_frame_free (Av().av_frame_free)
#define av_frame_get_buffer (Av().av_frame_get_buffer)
#define av_frame_make_writable (Av().av_frame_make_writable)
#define av_frame_unref (Av().av_frame_unref)
#define av_freep (Av().av_freep)
#define av_get_pix_fmt (Av().av_get_pix_fmt)
#define av_guess_frame_rate (Av().av_guess_frame_rate)
#define av_image_copy_plane (Av().av_image_copy_plane)
#define av_image_get_buffer_size (Av().av_image_get_buffer_size)
#define av_interleaved_write_frame (Av().av_interleaved_write_frame)
#define av_log_set_level (Av().av_log_set_level)
#define av_new_packet (Av().av_new_packet)
#define av_opt_set (Av().av_opt_set)
#define av_opt_set_int (Av().av_opt_set_int)
#define av_packet_alloc (Av().av_packet_alloc)
#define av_packet_free (Av().av_packet_free)
#define av_packet_rescale_ts (Av().av_packet_rescale_ts)
#define av_packet_unref (Av().av_packet_unref)
#define av_pix_fmt_desc_get (Av().av_pix_fmt_desc_get)
#define av_read_frame (Av().av_read_frame)
#define av_seek_frame (Av().av_seek_frame)
#define av_set_options_string (Av().av_set_options_string)
#define av_strdup (Av().av_strdup)
#define av_stream_get_side_data (Av().av_stream_get_side_data)
#define av_write_trailer (Av().av_write_trailer)
#define avcodec_alloc_context3 (Av().avcodec_alloc_context3)
#define avcodec_find_decoder (Av().avcodec_find_decoder)
#define avcodec_find_encoder_by_name (Av().avcodec_find_encoder_by_name)
#define avcodec_flush_buffers (Av().avcodec_flush_buffers)
#define avcodec_free_context (Av().avcodec_free_context)
#define avcodec_open2 (Av().avcodec_open2)
#define avcodec_parameters_copy (Av().avcodec_parameters_copy)
#define avcodec_parameters_from_context (Av().avcodec_parameters_from_context)
#define avcodec_parameters_to_context (Av().avcodec_parameters_to_context)
#define avcodec_receive_frame (Av().avcodec_receive_frame)
#define avcodec_receive_packet (Av().avcodec_receive_packet)
#define avcodec_send_frame (Av().avcodec_send_frame)
#define avcodec_send_packet (Av().avcodec_send_packet)
#define avformat_alloc_output_context2 (Av().avformat_alloc_output_context2)
#define avformat_close_input (Av().avformat_close_input)
#define avformat_find_stream_info (Av().avformat_find_stream_info)
#define avformat_free_context (Av().avformat_free_context)
#define avformat_index_get_entry_from_timestamp (Av().avformat_index_get_entry_from_timestamp)
#define avformat_new_stream (Av().avformat_new_stream)
#define avformat_open_input (Av().avformat_open_input)
#define avformat_write_header (Av().avformat_write_header)
#define avio_closep (Av().avio_closep)
#define avio_flush (Av().avio_flush)
#define avio_open (Av().avio_open)
#define swr_alloc_set_opts2 (Av().swr_alloc_set_opts2)
#define swr_build_matrix2 (Av().swr_build_matrix2)
#define swr_convert (Av().swr_convert)
#define swr_free (Av().swr_free)
#define swr_get_out_samples (Av().swr_get_out_samples)
#define swr_init (Av().swr_init)
#define swr_set_matrix (Av().swr_set_matrix)
#define sws_alloc_context (Av().sws_alloc_context)
#define sws_freeContext (Av().sws_freeContext)
#define sws_getCoefficients (Av().sws_getCoefficients)
#define sws_getContext (Av().sws_getContext)
#define sws_init_context (Av().sws_init_context)
#define sws_scale (Av().sws_scale)
#define sws_scale_frame (Av().sws_scale_frame)
#define sws_setColorspaceDetails (Av().sws_setColorspaceDetails)
#endif
