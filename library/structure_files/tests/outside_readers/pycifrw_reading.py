"""What the outside-reader checks share for PyCifRW (python3-pycifrw): a CIF
file as PyCifRW reads it, a CIF number without its standard uncertainty,
and the tags of a cell. The library's check_outputs.py and the engine's
check_engine_files.py import it."""

CELL_TAGS = ["_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha", "_cell_angle_beta",
             "_cell_angle_gamma"]


def cif_number(text):
    """A CIF number without its standard uncertainty: '5.1000(3)' is 5.1."""
    return float(text.split("(")[0])


def read_by_pycifrw(CifFile, path, fault):
    """The file as PyCifRW reads it, or None after fault(file name, what)."""
    import os
    try:
        return CifFile.ReadCif(path)
    except Exception as e:  # a syntax error of the file
        fault(os.path.basename(path), f"not read by PyCifRW: {e}")
        return None
