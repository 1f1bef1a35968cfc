#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds against it as a host
# would: the C example through pkg-config and through find_package(zq_pdf),
# the hosts' headers as C89 and as C++, also after a host's own
# Windows-style names. Runs the installed CLI and both examples on the
# sample metafile and checks their PDFs with qpdf and pdfinfo, and the
# installed libraries' sonames, run paths and exported symbols with readelf
# and nm: only prefixed names, no test hook. A host with functions of its
# own named like platform calls exports correctly, and a C89 host with X11's
# headers before ours signs a document (pdfsig).
#
# install_test.sh BUILD SOURCE WORK SAMPLE_TOOL VERSION MAJOR LIBDIR BINDIR
#                 INCLUDEDIR MANDIR CC CXX CFLAGS LDFLAGS DOCDIR
# CFLAGS and LDFLAGS are the build's sanitizer options: a sanitized library
# needs a host built with the same runtime.
set -euo pipefail

build=$1 source=$2 work=$3 sample_tool=$4 version=$5 major=$6
libdir=$7 bindir=$8 includedir=$9 mandir=${10} cc=${11} cxx=${12}
read -r -a cflags <<<"${13}"
read -r -a ldflags <<<"${14}"
docdir=${15}
hosts="$(dirname "$0")/hosts"

# Sanitized builds: leaks inside fontconfig are not ours to report.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
lib="$prefix/$libdir"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

# ---- Files and library versions ------------------------------------------------
for file in "$bindir/zq-export" "$includedir/zq_pdf.h" "$includedir/zq_platform.h" \
  "$libdir/pkgconfig/zq_pdf.pc" "$libdir/pkgconfig/zq_platform.pc" \
  "$libdir/cmake/zq_pdf/zq_pdfConfig.cmake" "$libdir/cmake/zq_pdf/zq_pdfConfigVersion.cmake" \
  "$mandir/man1/zq-export.1" "$docdir/LICENSE"; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
grep -q '^MIT License' "$prefix/$docdir/LICENSE" || fail "the installed LICENSE is not the MIT licence"
for section in ENVIRONMENT 'SEE ALSO'; do
  grep -q "^\.SH $section\$" "$prefix/$mandir/man1/zq-export.1" || fail "the manual page has no $section"
done
grep -q 'ZQ_PDF_THREADS' "$prefix/$mandir/man1/zq-export.1" || fail "the manual page does not name ZQ_PDF_THREADS"

soname_of() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p'; }
runpaths_of() { readelf -d "$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p'; }

for name in zq_pdf zq_platform; do
  real="$lib/lib$name.so.$version"
  [ -f "$real" ] && [ ! -L "$real" ] || fail "lib$name.so.$version is not the library file"
  [ "$(readlink "$lib/lib$name.so.$major")" = "lib$name.so.$version" ] || fail "lib$name.so.$major does not name lib$name.so.$version"
  [ "$(readlink "$lib/lib$name.so")" = "lib$name.so.$major" ] || fail "lib$name.so does not name lib$name.so.$major"
  [ "$(soname_of "$real")" = "lib$name.so.$major" ] || fail "lib$name.so.$version has soname '$(soname_of "$real")'"
done
readelf -d "$prefix/$bindir/zq-export" | grep -q "(NEEDED).*\[libzq_pdf.so.$major\]" || fail "zq-export does not need libzq_pdf.so.$major"

# Run paths are relative to the file itself: never the source or build tree.
for elf in "$prefix/$bindir/zq-export" "$lib/libzq_pdf.so.$version" "$lib/libzq_platform.so.$version"; do
  while IFS= read -r -d: entry; do
    case "$entry" in
      '$ORIGIN' | '$ORIGIN/'*) ;;
      *) fail "$(basename "$elf") has the run path '$entry'" ;;
    esac
  done < <(runpaths_of "$elf" | tr '\n' ':')
done

# ---- Exported symbols ----------------------------------------------------------
# The filter exports its three entry points; the platform layer only names
# with the project's prefix (zq_WriteFile, ZqCreateCertificateContext), and
# never a test hook. Calls inside each library bind to the library itself.
defined_symbols() { nm -D --defined-only "$1" | awk '{ print $3 }' | sort; }
filter_symbols=$(defined_symbols "$lib/libzq_pdf.so.$version" | tr '\n' ' ')
[ "$filter_symbols" = "GetFilterInfo ZQ_Export ZQ_Import " ] || fail "libzq_pdf exports: $filter_symbols"
platform_symbols=$(defined_symbols "$lib/libzq_platform.so.$version")
unprefixed=$(grep -vE '^(zq_|Zq)[A-Za-z0-9_]+$' <<<"$platform_symbols" | tr '\n' ' ' || true)
[ -z "$unprefixed" ] || fail "libzq_platform exports names without the prefix: $unprefixed"
hooks=$(grep -E '^(zq_)?ZqTest' <<<"$platform_symbols" | tr '\n' ' ' || true)
[ -z "$hooks" ] || fail "libzq_platform exports test hooks: $hooks"
for name in zq_SetEnhMetaFileBits zq_GlobalAlloc zq_WriteFile ZqCreateCertificateContext zq_CertFreeCertificateContext; do
  grep -qx "$name" <<<"$platform_symbols" || fail "libzq_platform does not export $name"
done
for name in zq_pdf zq_platform; do
  readelf -d "$lib/lib$name.so.$version" | grep -q '(FLAGS).*SYMBOLIC' || fail "lib$name binds its own calls late"
done

# The installed CLI finds its libraries inside the prefix, with no help.
ldd_out=$(env -u LD_LIBRARY_PATH ldd "$prefix/$bindir/zq-export")
for name in zq_pdf zq_platform; do
  resolved=$(sed -n "s/^[[:space:]]*lib$name\.so\.$major => \([^ ]*\) .*/\1/p" <<<"$ldd_out")
  [ "$(realpath "${resolved:-/nonexistent}" 2>/dev/null)" = "$(realpath "$lib/lib$name.so.$version")" ] ||
    fail "the installed zq-export loads lib$name from '${resolved:-nowhere}'"
done
env -u LD_LIBRARY_PATH "$prefix/$bindir/zq-export" -o "$work/cli.pdf" >/dev/null
qpdf --check "$work/cli.pdf" >/dev/null || fail "qpdf rejects the installed CLI's PDF"

# ---- The hosts' headers: C89 with -pedantic and C++, signatures included ---------
export PKG_CONFIG_PATH="$lib/pkgconfig"
read -r -a pc_cflags <<<"$(pkg-config --cflags zq_pdf)"
read -r -a pc_libs <<<"$(pkg-config --libs zq_pdf)"
cat >"$work/headers.c" <<'EOF'
/* A host's own meanings of names that the Windows API and X11 define: the
 * filter's headers define none of them. */
typedef char BOOL;
typedef long BYTE;
typedef double UINT;
typedef int WCHAR, HANDLE, HGLOBAL, HENHMETAFILE, SIZE_T, PCCERT_CONTEXT;
struct HENHMETAFILE__ { int own; };
struct _CERT_CONTEXT { int own; };
#define TRUE 7
#define FALSE 8
#include <zq_pdf.h>
#include <zq_platform.h>
#if defined(INVALID_HANDLE_VALUE) || defined(GHND) || defined(GPTR) || defined(GMEM_FIXED) || \
    defined(GMEM_MOVEABLE) || defined(GMEM_ZEROINIT)
#error the headers define a macro of the Windows API
#endif
int main(void) {
  ZQ_HENHMETAFILE (*from_bits)(ZQ_UINT, const ZQ_BYTE*) = SetEnhMetaFileBits;
  ZQ_HENHMETAFILE (*from_file)(const ZQ_WCHAR*) = GetEnhMetaFileW;
  ZQ_BOOL (*delete_metafile)(ZQ_HENHMETAFILE) = DeleteEnhMetaFile;
  ZQ_HGLOBAL (*alloc)(ZQ_UINT, ZQ_SIZE_T) = GlobalAlloc;
  void* (*lock)(ZQ_HGLOBAL) = GlobalLock;
  ZQ_BOOL (*unlock)(ZQ_HGLOBAL) = GlobalUnlock;
  ZQ_SIZE_T (*size)(ZQ_HGLOBAL) = GlobalSize;
  ZQ_HGLOBAL (*release)(ZQ_HGLOBAL) = GlobalFree;
  ZQ_PCCERT_CONTEXT (*certificate)(const char*, const char*) = ZqCreateCertificateContext;
  ZQ_BOOL (*free_certificate)(ZQ_PCCERT_CONTEXT) = CertFreeCertificateContext;
  ZQ_UINT (*last_error)(void) = GetLastError;
  void (*set_last_error)(ZQ_UINT) = SetLastError;
  uint16_t (*export_call)(void*, void*, void**, const void*, uint32_t*) = ZQ_Export;
  ZQ_HANDLE file = ZQ_FILE_HANDLE(1), memory = ZQ_INVALID_HANDLE_VALUE;
  BOOL own = TRUE;
  (void)from_bits; (void)from_file; (void)delete_metafile; (void)alloc; (void)lock;
  (void)unlock; (void)size; (void)release; (void)certificate; (void)free_certificate; (void)export_call;
  (void)last_error; (void)set_last_error;
  return (file == memory) + (memory != ZQ_OUTPUT_TO_MEMORY) + (sizeof(ZQ_WCHAR) != 2) + (ZQ_GHND != 0x42u) +
         (sizeof(ZQ_BOOL) != 4) + (ZQ_TRUE != 1) + (own != 7) + (ZQ_SETTINGS_MIN_SIZE != 514);
}
EOF
"$cc" -std=c89 -pedantic -Wall -Wextra -Werror "${pc_cflags[@]}" -fsyntax-only "$work/headers.c" ||
  fail "the headers do not compile as C89"
for standard in c++98 c++20; do
  "$cxx" -std=$standard -pedantic -Wall -Wextra -Werror -Wold-style-cast "${pc_cflags[@]}" -fsyntax-only -x c++ \
    "$work/headers.c" || fail "the headers do not compile as $standard"
done

# ---- The C example, built both ways and run on the sample --------------------------
"$cc" -std=c99 -pedantic -Wall -Wextra -Werror "${cflags[@]}" "$source/examples/export_emf.c" \
  -o "$work/export_emf_pkgconfig" "${pc_cflags[@]}" "${pc_libs[@]}" "${ldflags[@]}" \
  -Wl,-rpath,"$(pkg-config --variable=libdir zq_pdf)"
cmake -S "$source/examples" -B "$work/cmake" -G Ninja -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="${cflags[*]}" -DCMAKE_EXE_LINKER_FLAGS="${ldflags[*]}" \
  >"$work/cmake.log" || fail "the example project does not configure: $(cat "$work/cmake.log")"
cmake --build "$work/cmake" >"$work/cmake-build.log" || fail "the example project does not build: $(cat "$work/cmake-build.log")"

"$sample_tool" "$work/sample.emf"
for way in pkgconfig cmake; do
  host="$work/export_emf_pkgconfig"
  [ $way = cmake ] && host="$work/cmake/export_emf"
  out="$work/$way"
  report=$(env -u LD_LIBRARY_PATH "$host" "$work/sample.emf" "$out-file.pdf" "$out-memory.pdf") ||
    fail "$host failed: $report"
  grep -q '^file:   status 0 (ok)' <<<"$report" || fail "$host, file output: $report"
  grep -q '^memory: status 0 (ok)' <<<"$report" || fail "$host, memory output: $report"
  reported=$(sed -n 's/^file: .*, \([0-9]*\) bytes in .*/\1/p' <<<"$report")
  [ "$reported" = "$(stat -c %s "$out-file.pdf")" ] || fail "$host reports $reported bytes for the file"
  for pdf in "$out-file.pdf" "$out-memory.pdf"; do
    qpdf --check "$pdf" >/dev/null || fail "qpdf rejects $pdf"
    [ "$(qpdf --show-npages "$pdf")" = 3 ] || fail "$pdf does not have the sample's three pages"
    pdfinfo "$pdf" | grep -q '^Title: *Exported by a C host$' || fail "$pdf lacks the title the host set"
  done
done

# A plain metafile (no page marks) gives status 1: the example says what the
# library takes and leaves no file behind, so that it runs again the same way.
"$sample_tool" --plain "$work/plain.emf"
for run in 1 2; do
  if report=$(env -u LD_LIBRARY_PATH "$work/export_emf_pkgconfig" "$work/plain.emf" "$work/plain-file.pdf" \
    "$work/plain-memory.pdf" 2>&1); then
    fail "the example succeeds on a plain metafile: $report"
  fi
  grep -q '^file:   status 1 ' <<<"$report" || fail "the example, plain metafile, run $run: $report"
  grep -q 'ZQ_COMMENT_PAGE_START' <<<"$report" || fail "the example does not say what the library takes: $report"
  for pdf in "$work/plain-file.pdf" "$work/plain-memory.pdf"; do
    [ ! -e "$pdf" ] || fail "the example left $(basename "$pdf") behind after failing"
  done
done

# ---- Hosts that embed the filter -------------------------------------------------
# Functions of the host's own named WriteFile, Rectangle, GetLastError,
# CreateFontIndirectW, GetFontData and DeleteObject, in a file that includes
# no header of ours, exported by the host (-rdynamic): the filter and the
# host each keep their own.
"$cc" -std=c89 -pedantic -Wall -Wextra -Werror "${cflags[@]}" -c "$hosts/own_names.c" -o "$work/own_names.o"
"$cc" -std=c89 -pedantic -Wall -Wextra -Werror "${cflags[@]}" "${pc_cflags[@]}" "$hosts/own_names_host.c" \
  "$work/own_names.o" -o "$work/own_names_host" -rdynamic "${pc_libs[@]}" "${ldflags[@]}" \
  -Wl,-rpath,"$(pkg-config --variable=libdir zq_pdf)"
nm -D --defined-only "$work/own_names_host" | grep -qw WriteFile || fail "the host does not export its own WriteFile"
report=$(env -u LD_LIBRARY_PATH "$work/own_names_host" "$work/sample.emf" "$work/own-file.pdf" "$work/own-memory.pdf") ||
  fail "a host with functions named like platform calls: $report"
for pdf in "$work/own-file.pdf" "$work/own-memory.pdf"; do
  qpdf --check "$pdf" >/dev/null || fail "qpdf rejects $pdf"
  [ "$(qpdf --show-npages "$pdf")" = 3 ] || fail "$pdf does not have the sample's three pages"
  # The fonts came through the layer's CreateFontIndirectW and GetFontData.
  [ "$(pdffonts "$pdf" | tail -n +3 | awk '$(NF-4) == "yes"' | wc -l)" -gt 0 ] || fail "$pdf embeds no font"
  pdftotext "$pdf" - | grep -q '[A-Za-z]' || fail "$pdf has no text"
done

# A C89 host including X11's headers before ours signs the document with a
# certificate context made from files openssl wrote.
"$cc" -std=c89 -pedantic -Wall -Werror "${cflags[@]}" "${pc_cflags[@]}" "$hosts/x11_signing_host.c" \
  -o "$work/x11_signing_host" "${pc_libs[@]}" "${ldflags[@]}" -Wl,-rpath,"$(pkg-config --variable=libdir zq_pdf)" ||
  fail "a C89 host with X11's headers does not compile"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/signer.key" -out "$work/signer.pem" \
  -subj "/CN=Install Test Signer" -days 2 >/dev/null 2>&1 || fail "openssl could not make the signer"
report=$(env -u LD_LIBRARY_PATH "$work/x11_signing_host" "$work/sample.emf" "$work/signed.pdf" "$work/signer.pem" \
  "$work/signer.key") || fail "the X11 host could not sign: $report"
qpdf --check "$work/signed.pdf" >/dev/null || fail "qpdf rejects the signed PDF"
signature=$(pdfsig "$work/signed.pdf" 2>&1) || true
grep -q 'Signature Validation: Signature is Valid.' <<<"$signature" || fail "pdfsig: $signature"

rm -rf "$work"
