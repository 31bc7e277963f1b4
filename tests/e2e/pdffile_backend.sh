#!/usr/bin/env bash
# A CUPS backend for the tests' private print server: every job becomes one PDF file in the
# folder its device URI names (pdffile:/FOLDER), written with Ghostscript's pdfwrite device.
#
# It stands in for cups-pdf where that cannot run (cups-pdf insists on running as root and
# reads its settings from /etc/cups only).  Files are named the way cups-pdf names them with
# the private print server's settings, TITLE-job_N.pdf, and appear at once, complete: the PDF
# is written under a name that does not end in .pdf and renamed when Ghostscript is done.
#
# Called by cupsd as: pdffile JOB-ID USER TITLE COPIES OPTIONS [FILE]; with no argument it
# lists the device it offers.  The job is PostScript from the queue's filters, or PDF.
set -uo pipefail
export PATH=/usr/bin:/bin:${PATH:-}
umask 022

if (($# == 0)); then
    printf '%s\n' 'file pdffile "Unknown" "PDF files in a folder"'
    exit 0
fi
if (($# < 5 || $# > 6)); then
    printf 'ERROR: usage: %s job-id user title copies options [file]\n' "${0##*/}" >&2
    exit 1
fi
job=$1 title=$3

# CUPS's backend exit codes.
readonly backend_failed=1

fail() {
    printf 'ERROR: %s\n' "$*" >&2
    exit "$backend_failed"
}

uri=${DEVICE_URI:-}
[[ "$uri" == pdffile:/* ]] || fail "device URI '$uri' is not pdffile:/FOLDER"
dir=${uri#pdffile:}
# pdffile:///x and pdffile:/x name the same folder.
while [[ "$dir" == //* ]]; do dir=${dir#/}; done
[[ -d "$dir" && -w "$dir" ]] || fail "no writable folder '$dir'"
[[ "$job" =~ ^[0-9]+$ ]] || fail "bad job id '$job'"

# The title becomes a file name: only its last path part, nothing but letters, digits, dots,
# dashes and underscores, and no leading dot (which would hide the file).
name=${title##*/}
name=${name//[^A-Za-z0-9._-]/_}
while [[ "$name" == .* ]]; do name=${name#.}; done
[[ -n "$name" ]] || name=untitled
out=$dir/$name-job_$job.pdf
part=$dir/.$name-job_$job.part

work=$(mktemp -d "${TMPDIR:-/tmp}/pdffile.XXXXXX") || fail "no temporary folder"
trap 'rm -rf -- "$work" "$part"' EXIT

# Ghostscript wants a file it can seek in for PDF input, so standard input is saved first.
if (($# == 6)); then
    input=$6
else
    input=$work/job
    cat >"$input" || fail "could not read the job"
fi
[[ -s "$input" ]] || fail "the job is empty"

printf 'INFO: writing %s\n' "$out" >&2
# Pages keep the orientation and size the job gives them.
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -dAutoRotatePages=/None \
    -sOutputFile="$part" -f "$input" >"$work/gs.log" 2>&1 ||
    fail "ghostscript failed: $(tr '\n' ' ' <"$work/gs.log")"
[[ -s "$part" ]] || fail "ghostscript wrote nothing"
mv -f -- "$part" "$out" || fail "could not rename to $out"
printf 'INFO: wrote %s\n' "$out" >&2
exit 0
