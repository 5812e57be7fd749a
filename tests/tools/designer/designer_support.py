"""What the designer's tests share: the tools on the import path, the simulator under test, and a
sweep or fit run as a person runs it.

Every test program takes the factory-sim to play as its first argument.
"""
import os
import subprocess
import sys
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[3]
TOOLS = REPO / "tools" / "designer"
sys.path.insert(0, str(TOOLS))

SIM = None


def run_tool(tool, *args, cwd=None):
    """Runs tools/designer/TOOL.py with the simulator under test; the finished process."""
    return subprocess.run([sys.executable, str(TOOLS / f"{tool}.py"), "--sim", SIM, *map(str, args)],
                          capture_output=True, text=True, cwd=cwd, timeout=300)


def main():
    global SIM
    if len(sys.argv) < 2 or not os.access(sys.argv[1], os.X_OK):
        sys.exit(f"usage: {sys.argv[0]} FACTORY-SIM [unittest arguments]")
    SIM = str(Path(sys.argv.pop(1)).resolve())
    unittest.main()
