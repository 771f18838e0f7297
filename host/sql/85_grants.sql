-- Rights of the module's role on every schema. Runs last, after every object exists.

DO $$
DECLARE
    s text;
BEGIN
    FOREACH s IN ARRAY ARRAY['tavro','tavro_pcp','tavro_ven','tavro_mat','tavro_pec','tavro_fis',
                             'tavro_nfe','tavro_fin','tavro_ger','tavro_rh','tavro_cst',
                             'pkg_tavro','pkg_erro','pkg_tabela_pcp','pkg_historico_horas_tabela_pcp',
                             'pkg_ficha_tecnica','pkg_parametros','pkg_ordem_venda','pkg_lote_abate',
                             'pkg_especie_gado','pkg_conta_contabil','pkg_inconsistencia_contabil']
    LOOP
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO tavro_user', s);
        EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO tavro_user', s);
        EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO tavro_user', s);
        EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO tavro_user', s);
    END LOOP;
END $$;

-- Session-private tables are reached only through their views, and the rights
-- and company tables belong to the administrator.
REVOKE ALL ON tavro.clausula_in_dados, tavro.tavro_session_dados FROM tavro_user;
REVOKE INSERT, UPDATE, DELETE ON tavro.usuario_empresa, tavro.usuario_permissao FROM tavro_user;
REVOKE INSERT, UPDATE, DELETE ON tavro.empresas_permitidas FROM tavro_user;
