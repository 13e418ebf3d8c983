"""How the monkey reads a sanitizer build's output: the web engine's known report is let by, every other
report fails the run, and a report still being printed waits for a later look."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "monkey"))
import sanitizer  # noqa: E402

# As g++ 12's ASan printed it when the page viewer closed (Debian 12, QtWebEngineCore 6.4.2), shortened.
PAGE_DELETE = """=================================================================
==29162==ERROR: AddressSanitizer: new-delete-type-mismatch on 0x6080000a47a0 in thread T0:
  object passed to delete has wrong type:
  size of the allocated type:   88 bytes;
  size of the deallocated type: 24 bytes.
    #0 0x7f2927aba3c8 in operator delete(void*, unsigned long) ../../../../src/libsanitizer/asan/asan_new_delete.cpp:164
    #1 0x7f290f173e9a  (/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0x4173e9a)
    #2 0x7f290f173f10  (/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0x4173f10)
    #10 0x7f290bc15e3e in QtWebEngineCore::WebContentsAdapter::~WebContentsAdapter() (/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0xc15e3e)
    #11 0x7f290f068b3b in QWebEnginePagePrivate::~QWebEnginePagePrivate() (/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0x4068b3b)

0x6080000a47a0 is located 0 bytes inside of 88-byte region [0x6080000a47a0,0x6080000a47f8)
allocated by thread T0 here:
    #0 0x7f2927ab94c8 in operator new(unsigned long) ../../../../src/libsanitizer/asan/asan_new_delete.cpp:95
    #1 0x7f290f175939  (/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0x4175939)

SUMMARY: AddressSanitizer: new-delete-type-mismatch ../../../../src/libsanitizer/asan/asan_new_delete.cpp:164 in operator delete(void*, unsigned long)
==29162==HINT: if you don't care about these errors you may set ASAN_OPTIONS=new_delete_type_mismatch=0
"""

OUR_DELETE = PAGE_DELETE.replace(
    "#1 0x7f290f173e9a  (/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0x4173e9a)",
    "#1 0x55d0c0de0001 in qtplatform::WebEngineView::~WebEngineView() src/qt/webengine/WebEngineView.cpp:80")
OTHER_STACK = PAGE_DELETE.replace(
    "#11 0x7f290f068b3b in QWebEnginePagePrivate::~QWebEnginePagePrivate()",
    "#11 0x7f290f068b3b in QWebEngineProfilePrivate::~QWebEngineProfilePrivate()")
# The page's destructor named only in the allocation's stack, not the delete's.
DESTRUCTOR_ONLY_IN_ALLOCATION = OTHER_STACK.replace(
    "#1 0x7f290f175939  (/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0x4175939)",
    "#1 0x7f290f175939 in QWebEnginePagePrivate::~QWebEnginePagePrivate() (libQt6WebEngineCore.so.6+0x1)")
USE_AFTER_FREE = PAGE_DELETE.replace("new-delete-type-mismatch", "heap-use-after-free")
UNDEFINED = """src/music/Mixer.cpp:40:12: runtime error: signed integer overflow: 2147483647 + 1 cannot be represented
    #0 0x55d0c0de0002 in music::Mixer::mix() src/music/Mixer.cpp:40
SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior src/music/Mixer.cpp:40:12 in
"""


class SanitizerReportsTest(unittest.TestCase):
    def test_only_the_engines_page_delete_is_let_by(self):
        cases = [
            ("the engine's page delete", PAGE_DELETE, False),
            ("the same kind from our code", OUR_DELETE, True),
            ("the engine's delete under another destructor", OTHER_STACK, True),
            ("the page's destructor only where it was allocated", DESTRUCTOR_ONLY_IN_ALLOCATION, True),
            ("another kind in the engine", USE_AFTER_FREE, True),
            ("undefined behaviour", UNDEFINED, True),
        ]
        for name, report, fails in cases:
            with self.subTest(name):
                output = "app: page closed\n" + report + "app: carries on\n"
                self.assertEqual(sanitizer.first_unexpected(output) is not None, fails)

    def test_a_report_after_known_ones_is_found_and_given_whole(self):
        output = PAGE_DELETE + "app: next page\n" + PAGE_DELETE + UNDEFINED + "app: carries on\n"
        self.assertEqual(sanitizer.first_unexpected(output), UNDEFINED[UNDEFINED.index("runtime error:"):])

    def test_a_report_still_being_printed_waits_unless_the_process_has_ended(self):
        # Cut before the delete's stack: nothing yet tells it is the engine's.
        cut = PAGE_DELETE[:PAGE_DELETE.index("    #0")]
        self.assertIsNone(sanitizer.first_unexpected(cut, finished=False))
        self.assertIsNotNone(sanitizer.first_unexpected(cut, finished=True))
        self.assertIsNotNone(sanitizer.first_unexpected(UNDEFINED + cut, finished=False))
        self.assertIsNone(sanitizer.first_unexpected("app: no report at all\n"))


if __name__ == "__main__":
    unittest.main()
