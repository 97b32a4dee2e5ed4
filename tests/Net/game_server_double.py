#!/usr/bin/env python3
"""The game-server double's former path: runs tests/Game/doubles/game_server.py."""
import os
import runpy
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.argv[0] = os.path.join(HERE, "..", "Game", "doubles", "game_server.py")
runpy.run_path(sys.argv[0], run_name="__main__")
