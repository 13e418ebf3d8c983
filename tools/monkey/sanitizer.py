"""Sanitizer reports in a sanitizer build's output, and the one report of the system's own libraries we let by.

The web engine of Debian 12 (QtWebEngineCore 6.4) deletes an object of its own through a pointer of a smaller
type when a page goes (in ~WebContentsAdapter, inside ~QWebEnginePagePrivate), so AddressSanitizer reports a
new-delete-type-mismatch each time the page viewer or the rich web view closes. The fault is in Qt's library,
not ours, and not ours to mend.

Why this form: neither ASan we build with (g++ 12's libasan, clang 14's) takes a suppressions entry for that
kind of report ("new_delete_type_mismatch:" fails to parse; "interceptor_via_lib:" and "interceptor_via_fun:"
do not apply to it), and it comes from the app's own process (the engine's helper processes are Debian's
binaries, without ASan), so ASAN_OPTIONS=new_delete_type_mismatch=0 would turn the check off for all of our
code as well. Instead the app runs with halt_on_error=0, so a report that ASan finds in its allocator (this
kind, alloc-dealloc mismatches) is printed and the run goes on, while errors that instrumented code finds
(overflows, use after free) still end the process at once, since the build does not recover from them; and
every report but exactly this one (the delete in libQt6WebEngineCore, under ~QWebEnginePagePrivate) fails
the run.
"""

import re

MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "ThreadSanitizer",
         "SUMMARY: UndefinedBehaviorSanitizer")

# halt_on_error=0: see above.
ASAN_OPTIONS = "detect_leaks=0:abort_on_error=0:halt_on_error=0"

_WEB_ENGINE_LIBRARY = "libQt6WebEngineCore.so"
_PAGE_DESTRUCTOR = "QWebEnginePagePrivate::~QWebEnginePagePrivate"


def reports(output):
    """Each sanitizer report in `output`, in order, as (text, complete): a report is complete once its
    SUMMARY line has been printed whole."""
    position = 0
    while True:
        starts = [found for found in (output.find(mark, position) for mark in MARKS) if found >= 0]
        if not starts:
            return
        start = min(starts)
        summary = output.find("SUMMARY: ", start)
        line_end = output.find("\n", summary) if summary >= 0 else -1
        if line_end < 0:
            yield output[start:], False
            return
        yield output[start:line_end + 1], True
        position = line_end + 1


def is_web_engine_page_delete(report):
    """The engine's own mismatched delete as a page goes: its delete is called from the engine's library,
    under the page's destructor."""
    if not report.startswith("ERROR: AddressSanitizer: new-delete-type-mismatch"):
        return False
    # The stack of the delete comes first and ends at the first empty line (where the allocation's begins).
    delete_stack = report.split("\n\n", 1)[0]
    caller = re.search(r"^\s*#1 .*$", delete_stack, re.MULTILINE)
    return bool(caller) and _WEB_ENGINE_LIBRARY in caller.group(0) and _PAGE_DESTRUCTOR in delete_stack


def first_unexpected(output, finished=True):
    """The first report in `output` that is not the engine's known one, or None. While the process may still
    be printing (`finished` false), a report not yet complete waits for a later look."""
    for text, complete in reports(output):
        if not complete and not finished:
            return None
        if not is_web_engine_page_delete(text):
            return text
    return None
