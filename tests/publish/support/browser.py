#!/usr/bin/env python3
"""The browser of the publishing tests: it fetches the address it is given, as a user signing in would, following
redirects. It logs the address to the file in PANELVIA_TEST_BROWSER_LOG; with PANELVIA_TEST_BROWSER_IDLE set it only
logs."""

import os
import ssl
import sys
import urllib.request

address = sys.argv[-1]
with open(os.environ["PANELVIA_TEST_BROWSER_LOG"], "a") as out:
    out.write(address + "\n")
if not os.environ.get("PANELVIA_TEST_BROWSER_IDLE"):
    try:
        context = ssl.create_default_context(cafile=os.environ.get("PANELVIA_TEST_CA") or None)
        urllib.request.urlopen(address, timeout=30, context=context).read()
    except Exception as failure:
        print(failure, file=sys.stderr)
