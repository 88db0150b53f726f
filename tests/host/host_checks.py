"""What the host tests share: reading the probe's log, bounded waiting, and
counting checks."""
import time

WAIT = 5.0


def read(path):
    """A file's text ("" when it cannot be read): the probe's logs (".log")
    hold the bytes of the Windows character set, other files UTF-8."""
    encoding = "cp1252" if path.endswith(".log") else "utf-8"
    try:
        with open(path, encoding=encoding, errors="replace") as fh:
            return fh.read()
    except OSError:
        return ""


def wait_for(what, timeout=WAIT):
    end = time.time() + timeout
    while time.time() < end:
        value = what()
        if value:
            return value
        time.sleep(0.05)
    return what()


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            print("ok - %s" % name)
        else:
            self.failed += 1
            print("FAIL - %s\n%s" % (name, detail))

    def result(self):
        """Prints the count; gives the exit code."""
        print("%d passed, %d failed" % (self.passed, self.failed))
        return 1 if self.failed else 0
