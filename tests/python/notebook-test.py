"""Executes a notebook of docs/ from top to bottom with nbclient, in a fresh kernel that
imports the built package; fails on the first cell that raises. The notebook itself is
kept without outputs, so nothing is written back.

    notebook-test.py NOTEBOOK
"""
import sys

import nbformat
from nbclient import NotebookClient

notebook = nbformat.read(sys.argv[1], as_version=4)
if any(cell.get("outputs") for cell in notebook.cells if cell.cell_type == "code"):
    sys.exit(f"{sys.argv[1]}: stored with outputs; clear them before committing")
NotebookClient(notebook, timeout=600, kernel_name="python3").execute()
print(f"{sys.argv[1]}: {sum(cell.cell_type == 'code' for cell in notebook.cells)} cells ran")
