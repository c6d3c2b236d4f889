# Sphinx configuration of the documentation site. scripts/docs lays the guides, the README
# and the generated reference pages out in one source directory and builds them with
# this file; it is not meant to be run against docs/ directly.
import os
import sys

project = "Vantorel"
author = "the Vantorel developers"
copyright = "the Vantorel developers"
version = release = os.environ.get("VANTOREL_VERSION", "")

extensions = ["myst_parser", "sphinx.ext.autodoc"]
source_suffix = {".md": "markdown", ".rst": "restructuredtext"}
root_doc = "index"
exclude_patterns = ["_build", "README.md"]
# The guides link to each other's headings the way a Markdown viewer does (file.md#heading).
myst_heading_anchors = 4

# Offline: the packaged default theme, nothing fetched.
html_theme = "alabaster"
html_theme_options = {"nosidebar": False, "page_width": "1100px"}
html_title = "Vantorel documentation"
html_show_sourcelink = False

# The Python API, from the docstrings of the package built in the build directory.
python_path = os.environ.get("VANTOREL_PYTHON_PATH")
if python_path:
    sys.path.insert(0, python_path)
autodoc_member_order = "bysource"
autodoc_default_options = {"members": True, "undoc-members": False}


def _docstring_as_written(app, what, name, obj, options, lines):
    """The package's docstrings are plain text, not reStructuredText: show them as written."""
    if not lines:
        return
    text = [line for line in lines]
    lines[:] = ["::", ""] + ["    " + line if line.strip() else "" for line in text] + [""]


def setup(app):
    app.connect("autodoc-process-docstring", _docstring_as_written)
