/*
 * Visibility of the library's symbols. Everything is hidden by default; the
 * replaced C library functions and the configuration record g_zul_cfg carry
 * ZUL_EXPORT, and the version script (libzul_env.map) keeps exactly those
 * visible.
 */
#ifndef ZUL_BASE_EXPORT_H
#define ZUL_BASE_EXPORT_H

#define ZUL_EXPORT __attribute__((visibility("default")))

#endif
