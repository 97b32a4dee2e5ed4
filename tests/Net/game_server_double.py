#!/usr/bin/env python3
"""The game-server double's former path: runs tests/Game/doubles/game_server.py."""
import os
import runpy
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DOUBLES = os.path.join(HERE, "..", "Game", "doubles")
sys.argv[0] = os.path.join(DOUBLES, "game_server.py")
sys.path.insert(0, DOUBLES)
runpy.run_path(sys.argv[0], run_name="__main__")
